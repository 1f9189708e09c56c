// The one client of the command bridge that the host injects into its own
// pages. Every host call of the UI layer goes through `invoke` below, and only
// the typed commands of hostCommands.ts call it.

export type InvokeArgs = Record<string, unknown> | Uint8Array;

export interface InvokeOptions {
  headers?: Record<string, string>;
}

export interface HostChannel {
  readonly id: number;
}

export interface QuillmereBridge {
  /** Resolves with the JSON result (or a Uint8Array for raw bytes); rejects with the host's error text. */
  invoke(command: string, args?: InvokeArgs, options?: InvokeOptions): Promise<unknown>;
  Channel: new (onmessage: (message: unknown) => void) => HostChannel;
  /** Adds work to do when the window closes (not on a reload); returns its removal. */
  onClose?(handler: CloseHandler): () => void;
}

declare global {
  interface Window {
    __QUILLMERE__?: QuillmereBridge;
  }
}

/** A failed host command. The message is the host's own text, meant for logs only. */
export class HostError extends Error {
  readonly command: string;

  constructor(command: string, message: string) {
    super(message);
    this.name = 'HostError';
    this.command = command;
  }
}

export function hasHost(): boolean {
  return typeof window !== 'undefined' && window.__QUILLMERE__ !== undefined;
}

/**
 * Sends one command. The caller names the result type it expects; the host
 * answers each command with one fixed shape, so the cast is the contract.
 */
export async function invoke<T>(command: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T> {
  const bridge = typeof window === 'undefined' ? undefined : window.__QUILLMERE__;
  if (!bridge) throw new HostError(command, 'Quillmere host is not available');
  try {
    return (await bridge.invoke(command, args, options)) as T;
  } catch (error) {
    // The host rejects with plain text; an Error keeps a stack for the logs.
    throw error instanceof Error ? error : new HostError(command, String(error));
  }
}

/** Opens a channel for a command's progress messages, which the host delivers in order. */
export function openChannel(onmessage: (message: unknown) => void): HostChannel {
  const bridge = typeof window === 'undefined' ? undefined : window.__QUILLMERE__;
  if (!bridge) throw new HostError('channel', 'Quillmere host is not available');
  return new bridge.Channel(onmessage);
}

/** What a close handler answers: "stay" keeps the window open (the writer chose to). */
export type CloseHandler = () => Promise<'stay' | void> | 'stay' | void;

/**
 * Runs `handler` when the window closes, before the page unloads; the host
 * waits for it within a bound. Returns the function that removes it.
 */
export function onWindowClose(handler: CloseHandler): () => void {
  const bridge = typeof window === 'undefined' ? undefined : window.__QUILLMERE__;
  return bridge?.onClose?.(handler) ?? (() => undefined);
}
