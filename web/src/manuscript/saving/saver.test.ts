import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { anySaveFailed, retryDelay, saveFailureReason, Saver } from './saver';
import { combinedState } from './useSaveState';
import { saveStateLabel } from './SaveStatus';

/** A write that fails while `failing` is set, recording what it was given. */
function flakyStore<T>() {
  const store = { failing: false as false | string, written: [] as T[], attempts: [] as T[] };
  const write = async (value: T) => {
    store.attempts.push(value);
    await Promise.resolve();
    if (store.failing) throw new Error(store.failing);
    store.written.push(value);
  };
  return { store, write };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('a saver', () => {
  it('writes three quick changes once, after the pause, with the last value', async () => {
    const { store, write } = flakyStore<string>();
    const saver = new Saver({ write, delay: 1000 });
    saver.change('a');
    await vi.advanceTimersByTimeAsync(400);
    saver.change('a b');
    await vi.advanceTimersByTimeAsync(999);
    saver.change('a b c');
    await vi.advanceTimersByTimeAsync(999);
    expect(store.attempts).toEqual([]);
    expect(saver.state).toEqual({ phase: 'waiting', error: null });
    await vi.advanceTimersByTimeAsync(1);
    expect(store.written).toEqual(['a b c']);
    expect(saver.state).toEqual({ phase: 'idle', error: null });
  });

  it('keeps a failed value, says why, retries backing off, and is saved only once it is stored', async () => {
    const { store, write } = flakyStore<string>();
    store.failing = 'database is locked';
    const saver = new Saver({ write, delay: 1000 });
    saver.change('texto');
    await vi.advanceTimersByTimeAsync(1000);
    expect(saver.state).toEqual({ phase: 'waiting', error: 'la base de datos está bloqueada' });
    expect(saver.unsavedValue).toBe('texto');
    expect(anySaveFailed()).toBe(true);

    // 1 s, 2 s, 4 s between the tries.
    for (const wait of [1000, 2000, 4000]) {
      const tries = store.attempts.length;
      await vi.advanceTimersByTimeAsync(wait - 1);
      expect(store.attempts).toHaveLength(tries);
      await vi.advanceTimersByTimeAsync(1);
      expect(store.attempts).toHaveLength(tries + 1);
    }
    store.failing = false;
    await vi.advanceTimersByTimeAsync(8000);
    expect(store.written).toEqual(['texto']);
    expect(saver.state).toEqual({ phase: 'idle', error: null });
    expect(anySaveFailed()).toBe(false);
  });

  it.each([
    [1, 1000],
    [2, 2000],
    [5, 16_000],
    [6, 30_000],
    [40, 30_000],
  ])('waits after %i failures %i ms', (failures, wait) => {
    expect(retryDelay(failures)).toBe(wait);
  });

  it('lets a newer change replace a failed one, and merges field changes so none is dropped', async () => {
    const text = flakyStore<string>();
    const fields = flakyStore<Record<string, string>>();
    text.store.failing = fields.store.failing = 'no';
    const textSaver = new Saver({ write: text.write, delay: 1000 });
    const fieldSaver = new Saver({ write: fields.write, merge: (a, b) => ({ ...a, ...b }) });
    textSaver.change('uno');
    fieldSaver.change({ title: 'Uno' });
    await vi.advanceTimersByTimeAsync(1000);
    textSaver.change('uno dos');
    fieldSaver.change({ summary: 'Resumen' });
    fieldSaver.change({ title: 'Dos' });
    text.store.failing = fields.store.failing = false;
    await textSaver.flush();
    await fieldSaver.flush();
    expect(text.store.written).toEqual(['uno dos']);
    // What a row holds after the writes: every field, with its latest value.
    expect(Object.assign({}, ...fields.store.written)).toEqual({ title: 'Dos', summary: 'Resumen' });
  });

  it('runs writes one after another: a change during a write waits for it', async () => {
    let release = () => undefined as void;
    const order: string[] = [];
    const saver = new Saver<string>({
      write: async (value) => {
        order.push(`start ${value}`);
        if (value === 'a') await new Promise<void>((resolve) => (release = resolve));
        order.push(`end ${value}`);
      },
    });
    saver.change('a');
    saver.change('b');
    saver.change('c');
    await vi.advanceTimersByTimeAsync(0);
    expect(order).toEqual(['start a']);
    expect(saver.state.phase).toBe('writing');
    release();
    expect(await saver.flush()).toBe(true);
    expect(order).toEqual(['start a', 'end a', 'start c', 'end c']);
  });

  it('flushes at once and tells whether everything is stored; a discard drops the value', async () => {
    const { store, write } = flakyStore<string>();
    const saver = new Saver({ write, delay: 1000 });
    saver.change('x');
    store.failing = 'attempt to write a readonly database';
    expect(await saver.flush()).toBe(false);
    expect(saver.state.error).toBe('no se puede escribir en la base de datos');
    saver.discard();
    expect(saver.hasUnsaved).toBe(false);
    expect(saver.state).toEqual({ phase: 'idle', error: null });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(store.attempts).toEqual(['x']);
    expect(await saver.flush()).toBe(true);
  });

  it('asks before the window goes only when a write has failed, and keeps the failed value', async () => {
    const { store, write } = flakyStore<string>();
    const kept: string[] = [];
    const saver = new Saver({ write, delay: 1000, keep: (value: string) => kept.push(value) });
    const leave = () => {
      const event = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    };
    saver.change('pendiente');
    expect(leave()).toBe(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(store.written).toEqual(['pendiente']);

    store.failing = 'disk I/O error';
    saver.change('fallido');
    await vi.advanceTimersByTimeAsync(1000);
    saver.change('fallido y más');
    expect(leave()).toBe(true);
    expect(kept).toEqual(['fallido', 'fallido y más']);
    saver.discard();
  });
});

describe('what the writer reads', () => {
  it.each([
    ['statement 1 failed: database is locked', 'la base de datos está bloqueada'],
    ['the batch could not start: database is locked', 'la base de datos está bloqueada'],
    ['attempt to write a readonly database', 'no se puede escribir en la base de datos'],
    ['statement 0 failed: capítulo cerrado', 'capítulo cerrado'],
    ['x'.repeat(200), `${'x'.repeat(89)}…`],
  ])('tells "%s" as "%s"', (message, reason) => {
    expect(saveFailureReason(new Error(message))).toBe(reason);
  });

  it.each([
    [[{ phase: 'idle', error: null }], 'Guardado'],
    [[{ phase: 'idle', error: null }, { phase: 'waiting', error: null }], 'Guardando…'],
    [[{ phase: 'writing', error: null }, { phase: 'idle', error: null }], 'Guardando…'],
    [[{ phase: 'idle', error: null }, { phase: 'waiting', error: 'bloqueada' }], 'Sin guardar'],
    [[{ phase: 'writing', error: 'bloqueada' }], 'Guardando…'],
  ] as const)('shows %j as "%s"', (states, label) => {
    expect(saveStateLabel(combinedState(states))).toBe(label);
  });
});
