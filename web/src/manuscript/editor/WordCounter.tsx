import { useSyncExternalStore } from 'react';

/**
 * The live word count, kept outside React state: a keystroke then updates
 * only the counter in the foot, not the whole editor screen.
 */
export interface WordCountStore {
  get(): number;
  set(count: number): void;
  subscribe(listener: () => void): () => void;
}

export function createWordCountStore(): WordCountStore {
  let count = 0;
  const listeners = new Set<() => void>();
  return {
    get: () => count,
    set(next) {
      if (next === count) return;
      count = next;
      listeners.forEach((listener) => listener());
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export function WordCounter({ store }: { store: WordCountStore }) {
  const count = useSyncExternalStore(store.subscribe, store.get);
  return <span data-testid="word-count">{count.toLocaleString()} Palabras</span>;
}
