// The one way an autosaving text reaches the database: the chapter text after
// its pause, the chapter's details, the notebook and the quick notes.
//
// A saver holds at most one unsaved value. Writes run one after another; a
// failed write keeps its value and tries again later, backing off, and a
// newer change is merged into it rather than dropping it. What the screen
// shows comes from `state`, which only says "saved" once a write came back.

/** `waiting`: a change not written yet; `writing`: a write is out. */
export type SavePhase = 'idle' | 'waiting' | 'writing';

export interface SaveState {
  readonly phase: SavePhase;
  /** Why the last write failed, until a write succeeds. */
  readonly error: string | null;
}

export interface SaverOptions<T> {
  /** Stores the value; rejects when it was not stored. */
  write(value: T): Promise<void>;
  /** Pause after a change before it is written; 0 writes at once. */
  delay?: number;
  /** A newer change on top of an unsaved one. By default the newer replaces it. */
  merge?(older: T, newer: T): T;
  /**
   * Puts an unsaved value somewhere that outlives the page, at once: called
   * when a write fails and when the page goes with a failed value unsaved.
   */
  keep?(value: T): void;
}

const FIRST_RETRY_MS = 1000;
const LAST_RETRY_MS = 30_000;

/** The wait before the next try after `failures` failed writes in a row: 1 s, 2 s, 4 s … at most 30 s. */
export function retryDelay(failures: number): number {
  return Math.min(FIRST_RETRY_MS * 2 ** Math.max(failures - 1, 0), LAST_RETRY_MS);
}

const REASON_LENGTH = 90;

/** A failed write told in the writer's words; a host text nobody foresaw is shown shortened. */
export function saveFailureReason(error: unknown): string {
  const text = error instanceof Error ? error.message : String(error);
  if (/database is locked|database table is locked|SQLITE_BUSY/i.test(text)) return 'la base de datos está bloqueada';
  if (/readonly database|read-only/i.test(text)) return 'no se puede escribir en la base de datos';
  if (/database or disk is full|no space/i.test(text)) return 'el disco está lleno';
  if (/host is not available|harness exited/i.test(text)) return 'no hay conexión con la aplicación';
  const plain = text.replace(/^statement \d+ failed: /, '').trim() || 'error desconocido';
  return plain.length > REASON_LENGTH ? `${plain.slice(0, REASON_LENGTH - 1)}…` : plain;
}

// Savers holding something not yet stored, for whoever must not let the page
// go without it (closing the window).
interface Unsaved {
  readonly state: SaveState;
  flush(): Promise<boolean>;
  keepUnsaved(): void;
}
const unsaved = new Set<Unsaved>();

/** Whether any saver of the page holds a change it could not store. */
export function anySaveFailed(): boolean {
  return [...unsaved].some((saver) => saver.state.error !== null);
}

/** Sends every unsaved change now; resolves true when all are stored. */
export async function flushAllSavers(): Promise<boolean> {
  const results = await Promise.all([...unsaved].map((saver) => saver.flush()));
  return results.every(Boolean);
}

// Closing or reloading the window: whatever is unsaved is sent at once. When
// a write has already failed, the page also asks the writer before it goes,
// as that text may not make it.
function guardPageLeaving(): void {
  if (typeof window === 'undefined' || guarding) return;
  guarding = true;
  window.addEventListener('beforeunload', (event) => {
    if (unsaved.size === 0) return;
    const failed = anySaveFailed();
    if (failed) for (const saver of unsaved) saver.keepUnsaved();
    void flushAllSavers();
    if (!failed) return;
    // WebKit asks only for a returnValue; other engines for preventDefault.
    event.preventDefault();
    event.returnValue = 'Hay cambios sin guardar.';
  });
  window.addEventListener('pagehide', () => void flushAllSavers());
}
let guarding = false;

export class Saver<T> {
  private readonly options: SaverOptions<T>;
  private pending: { value: T } | null = null;
  private writing: { value: T } | null = null;
  private running: Promise<boolean> | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private failures = 0;
  private current: SaveState = { phase: 'idle', error: null };
  private readonly listeners = new Set<() => void>();

  constructor(options: SaverOptions<T>) {
    this.options = options;
    guardPageLeaving();
  }

  get state(): SaveState {
    return this.current;
  }

  /** True while something is neither stored nor given up. */
  get hasUnsaved(): boolean {
    return this.pending !== null || this.writing !== null;
  }

  /** What is not stored yet (being written, with any newer change on top), or null. */
  get unsavedValue(): T | null {
    if (this.writing && this.pending) return this.combine(this.writing.value, this.pending.value);
    return (this.pending ?? this.writing)?.value ?? null;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  change(value: T): void {
    this.pending = this.pending ? { value: this.combine(this.pending.value, value) } : { value };
    const delay = this.options.delay ?? 0;
    if (delay > 0) this.schedule(delay);
    else {
      this.cancelTimer();
      void this.drain();
    }
    this.publish();
  }

  /**
   * Writes what is unsaved now, without waiting for the pause or the next
   * retry. Resolves true once everything is stored, false when a write failed
   * (its value stays, and the retries go on).
   */
  async flush(): Promise<boolean> {
    for (;;) {
      this.cancelTimer();
      if (!(await this.drain())) return false;
      // A change may have come in while the last write finished.
      if (!this.hasUnsaved) return true;
    }
  }

  /** Keeps a value whose write failed where it outlives the page (see `keep`). */
  keepUnsaved(): void {
    const value = this.unsavedValue;
    if (value !== null && this.current.error !== null) this.options.keep?.(value);
  }

  /** Forgets the unsaved value: the writer chose to drop it. */
  discard(): void {
    this.cancelTimer();
    this.pending = null;
    this.failures = 0;
    this.publish({ error: null });
  }

  private combine(older: T, newer: T): T {
    return this.options.merge ? this.options.merge(older, newer) : newer;
  }

  private schedule(delay: number): void {
    this.cancelTimer();
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.drain();
    }, delay);
  }

  private cancelTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  /** Runs the writes, one at a time; resolves false when one failed. */
  private drain(): Promise<boolean> {
    this.running ??= this.writeAll().finally(() => {
      this.running = null;
      // A change that came in as the last write ended, with no pause or
      // retry of its own to wait for.
      if (this.pending && this.timer === null && this.current.error === null) void this.drain();
    });
    return this.running;
  }

  private async writeAll(): Promise<boolean> {
    while (this.pending) {
      const { value } = this.pending;
      this.pending = null;
      this.writing = { value };
      this.publish();
      try {
        await this.options.write(value);
      } catch (error) {
        console.error('Error saving:', error);
        // Kept for the retry; a change made meanwhile goes on top of it.
        this.pending = { value: this.unsavedValue ?? value };
        this.writing = null;
        this.failures += 1;
        this.schedule(retryDelay(this.failures));
        this.publish({ error: saveFailureReason(error) });
        this.keepUnsaved();
        return false;
      }
      this.writing = null;
      this.failures = 0;
      this.publish({ error: null });
    }
    return true;
  }

  private publish(change: { error?: string | null } = {}): void {
    const phase: SavePhase = this.writing ? 'writing' : this.pending ? 'waiting' : 'idle';
    const error = change.error === undefined ? this.current.error : change.error;
    if (this.hasUnsaved) unsaved.add(this);
    else unsaved.delete(this);
    if (phase === this.current.phase && error === this.current.error) return;
    this.current = { phase, error };
    for (const listener of this.listeners) listener();
  }
}
