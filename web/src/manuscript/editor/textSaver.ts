import type { GoalCheck } from '../goals/streak';

export const SAVE_DELAY_MS = 1000;

export interface TextSaveSteps {
  /** Records words written now (only ever called with a gain). */
  trackWritingActivity(words: number): Promise<void>;
  checkGoalReached(): Promise<GoalCheck>;
  /** Writes the chapter's HTML and word count. */
  storeText(html: string, wordCount: number): Promise<void>;
  onGoalReached(streak: number): void;
  /** The text is stored: the screen updates its copies of the chapter. */
  onStored(html: string, wordCount: number): void;
}

/**
 * The HTML of the last change, or how to produce it: serialising a long
 * chapter on every keystroke would cost more than the keystroke itself, so
 * the editor hands over its (immutable) document and the text is written
 * out only when a save runs.
 */
export type ChapterHtml = string | (() => string);

interface PendingText {
  html: ChapterHtml;
  wordCount: number;
}

/**
 * The chapter's text save: each change restarts a one-second timer, and only
 * the last change before a pause is written. Words count as written when the
 * new count exceeds the count last saved, so deleting takes nothing away and
 * retyping counts again.
 *
 * Saves run one after another, never overlapping, so an early save can never
 * land after a later one.
 */
export class ChapterTextSaver {
  private pending: PendingText | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private running: Promise<void> = Promise.resolve();
  private savedWordCount: number;
  private readonly steps: TextSaveSteps;
  private readonly delay: number;

  constructor(savedWordCount: number, steps: TextSaveSteps, delay = SAVE_DELAY_MS) {
    this.savedWordCount = savedWordCount;
    this.steps = steps;
    this.delay = delay;
  }

  get hasPending(): boolean {
    return this.pending !== null;
  }

  change(html: ChapterHtml, wordCount: number): void {
    this.pending = { html, wordCount };
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = setTimeout(() => void this.flush(), this.delay);
  }

  /**
   * Writes the pending text now, if any. `textFirst` stores the text before
   * recording the words: when the page is going away only the first message
   * is sure to leave, and that must be the writer's text.
   */
  flush({ textFirst = false } = {}): Promise<void> {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    const text = this.pending;
    this.pending = null;
    if (text) this.running = this.running.then(() => this.save(text, textFirst));
    return this.running;
  }

  private async save(text: PendingText, textFirst: boolean): Promise<void> {
    const delta = text.wordCount - this.savedWordCount;
    // The baseline moves even when a step below fails: the same words must
    // not be counted twice by the next save.
    this.savedWordCount = text.wordCount;
    if (textFirst) {
      await this.store(text);
      await this.recordWords(delta);
    } else {
      await this.recordWords(delta);
      await this.store(text);
    }
  }

  private async recordWords(delta: number): Promise<void> {
    if (delta <= 0) return;
    try {
      await this.steps.trackWritingActivity(delta);
      const goal = await this.steps.checkGoalReached();
      if (goal.reached) this.steps.onGoalReached(goal.streak);
    } catch (error) {
      // The day's statistics may miss these words; the text is still stored.
      console.error('Error recording writing activity:', error);
    }
  }

  private async store(text: PendingText): Promise<void> {
    try {
      const html = typeof text.html === 'string' ? text.html : text.html();
      await this.steps.storeText(html, text.wordCount);
      this.steps.onStored(html, text.wordCount);
    } catch (error) {
      // The editor keeps the text; the next change writes it again.
      console.error('Error saving chapter content:', error);
    }
  }
}
