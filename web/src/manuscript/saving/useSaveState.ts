import { useSyncExternalStore } from 'react';
import type { SaveState, Saver } from './saver';

/** The saver's state, re-rendering when it changes. */
export function useSaveState<T>(saver: Saver<T>): SaveState {
  return useSyncExternalStore(
    (listener) => saver.subscribe(listener),
    () => saver.state,
  );
}

/**
 * Several savers seen as one: a failure anywhere is the state shown, then a
 * write still out or waiting, and "saved" only when every one is.
 */
export function combinedState(states: readonly SaveState[]): SaveState {
  const error = states.find((state) => state.error !== null)?.error ?? null;
  const phase = states.some((state) => state.phase === 'writing')
    ? 'writing'
    : states.some((state) => state.phase === 'waiting')
      ? 'waiting'
      : 'idle';
  return { phase, error };
}
