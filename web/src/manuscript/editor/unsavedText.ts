import { safeParse } from '../../store/json';
import type { Id } from '../../store/mockStorage';

// A chapter text whose save failed, kept in the web view's local storage
// until a save stores it, so that closing the window (where the engine may
// not ask first), a second click on the close button or a crash cannot take
// it away. Opening the chapter again takes it back into the editor.

export interface UnsavedText {
  html: string;
  wordCount: number;
  /** The chapter revision the text was based on. */
  revision: number;
}

const keyOf = (chapterId: Id) => `unsaved_chapter_${chapterId}`;

function isUnsavedText(value: unknown): value is UnsavedText {
  if (!value || typeof value !== 'object') return false;
  const text = value as Record<string, unknown>;
  return typeof text.html === 'string' && typeof text.wordCount === 'number' && typeof text.revision === 'number';
}

export function keepUnsavedText(chapterId: Id, text: UnsavedText): void {
  try {
    localStorage.setItem(keyOf(chapterId), JSON.stringify(text));
  } catch (error) {
    console.error('Error keeping unsaved text:', error);
  }
}

export function forgetUnsavedText(chapterId: Id): void {
  localStorage.removeItem(keyOf(chapterId));
}

/** The kept text when it differs from what the chapter holds; a copy equal to it is dropped. */
export function takeBackUnsavedText(chapterId: Id, stored: string | null): UnsavedText | null {
  const kept = safeParse<unknown>(localStorage.getItem(keyOf(chapterId)), null);
  if (!isUnsavedText(kept)) return null;
  if (kept.html !== (stored ?? '')) return kept;
  forgetUnsavedText(chapterId);
  return null;
}
