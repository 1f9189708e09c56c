import type { StoredText, TextSave } from '../chapters';
import { Saver } from '../saving/saver';
import type { UnsavedText } from './unsavedText';

export const SAVE_DELAY_MS = 1000;

/**
 * The HTML of the last change, or how to produce it: serialising a long
 * chapter on every keystroke would cost more than the keystroke itself, so
 * the editor hands over its (immutable) document and the text is written
 * out only when a save runs.
 */
export type ChapterHtml = string | (() => string);

export interface ChapterText {
  html: ChapterHtml;
  wordCount: number;
}

export interface ChapterTextSteps {
  /** Stores text, count and words written together, and checks the day's goal (chapters.storeChapterText). */
  storeText(save: TextSave): Promise<StoredText>;
  onGoalReached(streak: number): void;
  /** The text is stored: the screen updates its copies of the chapter. */
  onStored(html: string, wordCount: number, stored: StoredText): void;
  /** Keeps a text whose save failed where it outlives the page (unsavedText.ts). */
  keepUnsaved?(text: UnsavedText): void;
}

export function goalReachedMessage(streak: number): string {
  return `¡Bravo! Objetivo diario alcanzado. Racha de ${streak} días.`;
}

/**
 * The chapter's text save: each change restarts the one-second pause and
 * only the last change before it is written. Words count as written when the
 * new count exceeds the count last stored, so deleting takes nothing away and
 * retyping counts again; they are stored with the text, so a failed save
 * counts nothing and its retry counts them once. The goal is checked in the
 * same write and announced after it.
 */
export function chapterTextSaver(
  chapter: { word_count?: number | null; revision?: number | null },
  steps: ChapterTextSteps,
  delay = SAVE_DELAY_MS,
): Saver<ChapterText> {
  let storedWords = chapter.word_count ?? 0;
  let revision = chapter.revision ?? 0;
  const serialise = (html: ChapterHtml) => (typeof html === 'string' ? html : html());
  return new Saver<ChapterText>({
    delay,
    keep: ({ html, wordCount }) => steps.keepUnsaved?.({ html: serialise(html), wordCount, revision }),
    async write({ html: source, wordCount }) {
      const html = serialise(source);
      const wordsWritten = Math.max(wordCount - storedWords, 0);
      const stored = await steps.storeText({ html, wordCount, wordsWritten, revision });
      storedWords = wordCount;
      revision = stored.revision;
      steps.onStored(html, wordCount, stored);
      if (stored.goalStreak !== undefined) steps.onGoalReached(stored.goalStreak);
    },
  });
}
