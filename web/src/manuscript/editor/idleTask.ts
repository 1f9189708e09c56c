/**
 * Without an idle callback in the engine, how long a deferred task waits:
 * past the frame that shows the typed character, too short for the writer
 * to see the counter or the tool bar lag behind.
 */
export const IDLE_DELAY_MS = 50;

function whenIdle(run: () => void): () => void {
  if (typeof window.requestIdleCallback === 'function') {
    const id = window.requestIdleCallback(run, { timeout: 4 * IDLE_DELAY_MS });
    return () => window.cancelIdleCallback(id);
  }
  const id = setTimeout(run, IDLE_DELAY_MS);
  return () => clearTimeout(id);
}

/**
 * Work that follows the text but need not run inside a keystroke: asked for
 * on every change, it runs once, at the next idle moment, however many
 * changes came meanwhile. A keystroke then leaves nothing queued behind it
 * but the engine's own layout.
 */
export class IdleTask {
  private cancel: (() => void) | null = null;

  constructor(private readonly task: () => void) {}

  request(): void {
    this.cancel ??= whenIdle(() => {
      this.cancel = null;
      this.task();
    });
  }

  dispose(): void {
    this.cancel?.();
    this.cancel = null;
  }
}

/**
 * A value read from the editor or its savers for a small part of the screen
 * to show through useSyncExternalStore: read again at the next idle moment
 * after `request()` (at once with `refresh()`), and its listeners told only
 * when it changed.
 */
export class IdleFollower<T> {
  private current: T;
  private readonly listeners = new Set<() => void>();
  private readonly idle = new IdleTask(() => this.refresh());

  constructor(
    private readonly read: () => T,
    private readonly same: (a: T, b: T) => boolean = Object.is,
  ) {
    this.current = read();
  }

  readonly get = (): T => this.current;

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly request = (): void => this.idle.request();

  readonly refresh = (): void => {
    const next = this.read();
    if (this.same(next, this.current)) return;
    this.current = next;
    this.listeners.forEach((listener) => listener());
  };

  dispose(): void {
    this.idle.dispose();
  }
}
