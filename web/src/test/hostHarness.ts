// Runs the host's headless harness (build/quillmere-harness) and exposes it to
// the page as the command bridge, so store tests talk to the real services.
// Every harness gets a temporary HOME: tests never see a real user's files.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import type { InvokeArgs, InvokeOptions, QuillmereBridge } from '../store/bridge';
import { getDb, type Database } from '../store/db';

export const HARNESS_PATH = path.resolve(
  process.env.QM_HARNESS ?? path.join(import.meta.dirname, '../../../build/quillmere-harness'),
);

export const harnessAvailable = existsSync(HARNESS_PATH);

if (!harnessAvailable) {
  console.warn(`Host-backed tests skipped: no harness at ${HARNESS_PATH} (build the host or set QM_HARNESS).`);
}

interface Reply {
  id?: number;
  ok?: boolean;
  result?: unknown;
  bytes?: string;
  error?: string;
  channel?: number;
  payload?: unknown;
}

export interface HarnessCall {
  command: string;
  args?: InvokeArgs;
}

export interface HostHarness {
  /** The temporary home directory the harness runs in. */
  readonly home: string;
  /** Its Documents folder. */
  readonly documents: string;
  /** Every command sent, in order. */
  readonly calls: HarnessCall[];
  readonly bridge: QuillmereBridge;
  invoke(command: string, args?: InvokeArgs, options?: InvokeOptions): Promise<unknown>;
  /** Makes this harness the page's bridge (`window.__QUILLMERE__`). */
  install(): void;
  close(): Promise<void>;
}

export function makeTempHome(): string {
  const home = mkdtempSync(path.join(tmpdir(), 'quillmere-test-'));
  mkdirSync(path.join(home, 'Documents'));
  return home;
}

function onPath(program: string): boolean {
  return spawnSync('sh', ['-c', `command -v ${program}`], { stdio: 'ignore' }).status === 0;
}

/** Whether harnesses can run with a credential store (a private D-Bus session with gnome-keyring). */
export const secretServiceAvailable =
  harnessAvailable && onPath('dbus-run-session') && onPath('gnome-keyring-daemon');

export interface HarnessOptions {
  /** An existing home (to start twice on the same files); the caller owns it. */
  home?: string;
  /**
   * Runs the harness inside its own D-Bus session with an unlocked keyring
   * whose files live in the temporary home, so the credential store works.
   */
  secretService?: boolean;
  /**
   * Runs the harness as another user (only root can ask for it), so file
   * modes hold for it: root itself writes to a read-only file.
   */
  user?: { uid: number; gid: number };
}

// gnome-keyring only creates its default collection when unlocked with a
// non-empty password; this one guards throw-away keyrings in temporary homes.
const KEYRING_SCRIPT =
  'printf quillmere-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec "$0"';

/**
 * Starts a harness. Without a home it runs in a new temporary home that is
 * removed on close; with one (to start twice on the same files) the caller owns it.
 */
export function startHarness(homeOrOptions?: string | HarnessOptions): HostHarness {
  const options = typeof homeOrOptions === 'string' ? { home: homeOrOptions } : (homeOrOptions ?? {});
  const ownHome = options.home === undefined;
  const homeDir = options.home ?? makeTempHome();
  const env: NodeJS.ProcessEnv = { HOME: homeDir };
  for (const [name, value] of Object.entries(process.env)) {
    // XDG variables would point the host at the real user's folders.
    if (!name.startsWith('XDG_') && name !== 'HOME') env[name] = value;
  }
  // Never the user's own session bus: its keyring holds real secrets.
  env.DBUS_SESSION_BUS_ADDRESS = `unix:path=${path.join(homeDir, 'no-session-bus')}`;
  if (options.secretService) {
    const runtimeDir = path.join(homeDir, '.run');
    mkdirSync(runtimeDir, { recursive: true, mode: 0o700 });
    env.XDG_RUNTIME_DIR = runtimeDir;
  }
  const [program, args] = options.secretService
    ? ['dbus-run-session', ['--', 'sh', '-c', KEYRING_SCRIPT, HARNESS_PATH]]
    : [HARNESS_PATH, []];
  const child = spawn(program, args, { env, stdio: ['pipe', 'pipe', 'pipe'], ...options.user });
  const pending = new Map<number, { resolve: (value: unknown) => void; reject: (reason: unknown) => void }>();
  const channels = new Map<number, (message: unknown) => void>();
  const calls: HarnessCall[] = [];
  let stderr = '';
  let exitReason: string | null = null;
  let nextId = 1;
  let nextChannel = 1;

  // A dead harness is reported through the pending calls, not as a stray pipe error.
  child.stdin.on('error', () => undefined);
  child.stderr.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
  const exited = new Promise<void>((resolve) =>
    child.on('close', (code, signal) => {
      exitReason = `harness exited (code ${code}, signal ${signal}): ${stderr}`;
      for (const { reject } of pending.values()) reject(exitReason);
      pending.clear();
      resolve();
    }),
  );

  createInterface({ input: child.stdout }).on('line', (line) => {
    const reply = JSON.parse(line) as Reply;
    if (reply.channel !== undefined) {
      channels.get(reply.channel)?.(reply.payload);
      return;
    }
    const waiter = pending.get(reply.id ?? -1);
    if (!waiter) return;
    pending.delete(reply.id ?? -1);
    if (!reply.ok) waiter.reject(reply.error ?? 'unknown harness error');
    else if (reply.bytes !== undefined) waiter.resolve(new Uint8Array(Buffer.from(reply.bytes, 'base64')));
    else waiter.resolve(reply.result ?? null);
  });

  const invoke = (command: string, args?: InvokeArgs, options?: InvokeOptions): Promise<unknown> => {
    const id = nextId++;
    calls.push({ command, args });
    const request: Record<string, unknown> = { id, cmd: command, args: {} };
    // Any realm's bytes: jsdom's TextEncoder answers with arrays of another realm than this module's.
    if (ArrayBuffer.isView(args)) request.body = Buffer.from(args.buffer, args.byteOffset, args.byteLength).toString('base64');
    else if (args) request.args = args;
    if (options?.headers) request.headers = options.headers;
    if (exitReason !== null) return Promise.reject(exitReason);
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      child.stdin.write(`${JSON.stringify(request)}\n`);
    });
  };

  class Channel {
    readonly id = nextChannel++;
    constructor(onmessage: (message: unknown) => void) {
      channels.set(this.id, onmessage);
    }
    toJSON(): string {
      return `__CHANNEL__:${this.id}`;
    }
  }

  const bridge: QuillmereBridge = { invoke, Channel };
  return {
    home: homeDir,
    documents: path.join(homeDir, 'Documents'),
    calls,
    bridge,
    invoke,
    install() {
      window.__QUILLMERE__ = bridge;
    },
    async close() {
      if (window.__QUILLMERE__ === bridge) delete window.__QUILLMERE__;
      child.stdin.end();
      await exited;
      if (ownHome) rmSync(homeDir, { recursive: true, force: true });
    },
  };
}

/** Makes `harness` the page's bridge and opens the app's database through it. */
export async function installAndOpenDb(harness: HostHarness): Promise<Database> {
  harness.install();
  const db = await getDb();
  if (!db) throw new Error('expected the host database');
  return db;
}
