import { useSyncExternalStore } from 'react';
import { IdleFollower } from './idleTask';

/**
 * The live word count, kept outside React state: a keystroke then updates
 * only the counter in the foot, not the whole editor screen, and not inside
 * the keystroke either: a new count is shown at the next idle moment.
 */
export interface WordCountStore {
  get(): number;
  /** Shows `count` at once (the chapter just opened). */
  show(count: number): void;
  /** Shows `count` at the next idle moment; a later count before then replaces it. */
  set(count: number): void;
  subscribe(listener: () => void): () => void;
}

export function createWordCountStore(): WordCountStore {
  let latest = 0;
  const shown = new IdleFollower(() => latest);
  return {
    get: shown.get,
    show(count) {
      latest = count;
      shown.refresh();
    },
    set(count) {
      latest = count;
      if (count !== shown.get()) shown.request();
    },
    subscribe: shown.subscribe,
  };
}

export function WordCounter({ store }: { store: WordCountStore }) {
  const count = useSyncExternalStore(store.subscribe, store.get);
  return <span data-testid="word-count">{count.toLocaleString()} Palabras</span>;
}
