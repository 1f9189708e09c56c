import { invoke, openChannel } from './bridge';

// Every host command the UI layer sends, one typed function each, so command
// names, argument shapes and result types are written down once. The host
// answers each command with one fixed shape; the result types below are that
// contract. `invoke` stays the single caller of the bridge.

/**
 * What the SQL service can bind: text, numbers and NULL. Integers beyond
 * ±(2^53 - 1) come back from the host as exact decimal text; bound again as
 * that text, they meet the same integer in an INTEGER column.
 */
export type SqlBindValue = string | number | null;

/** Base folders the path and file services resolve relative paths against. */
export const BaseDirectory = {
  Document: 6,
  AppConfig: 13,
} as const;
export type BaseDirectory = (typeof BaseDirectory)[keyof typeof BaseDirectory];

// --- SQL -------------------------------------------------------------------

/** Opens (creating if needed) a database; resolves with the text that addresses it in later calls. */
export function sqlLoad(connection: string): Promise<string> {
  return invoke<string>('plugin:sql|load', { db: connection });
}

/** Runs one statement; resolves with [rows affected, last insert id]. */
export function sqlExecute(db: string, query: string, values: readonly SqlBindValue[]): Promise<[number, number]> {
  return invoke<[number, number]>('plugin:sql|execute', { db, query, values });
}

/** One statement of a batch. */
export interface SqlStatement {
  query: string;
  values: readonly SqlBindValue[];
}

/**
 * Runs the statements in one transaction on one connection: all of them or,
 * when one fails, none (the error names the failing statement's index).
 * Resolves with [rows affected, last insert id] per statement.
 */
export function sqlBatch(db: string, statements: readonly SqlStatement[]): Promise<Array<[number, number]>> {
  return invoke<Array<[number, number]>>('plugin:sql|batch', { db, statements });
}

/** Runs one query; resolves with its rows as objects keyed by column name. */
export function sqlSelect<T>(db: string, query: string, values: readonly SqlBindValue[]): Promise<T[]> {
  return invoke<T[]>('plugin:sql|select', { db, query, values });
}

// --- Credentials -------------------------------------------------------------

/** The secret stored for a provider, or null when there is none. */
export function credentialsGet(provider: string): Promise<string | null> {
  return invoke<string | null>('plugin:credentials|get', { provider });
}

export async function credentialsSet(provider: string, secret: string): Promise<void> {
  await invoke<null>('plugin:credentials|set', { provider, secret });
}

export async function credentialsDelete(provider: string): Promise<void> {
  await invoke<null>('plugin:credentials|delete', { provider });
}

// --- App, shell, window --------------------------------------------------------

export function appVersion(): Promise<string> {
  return invoke<string>('plugin:app|version');
}

/** Hands a web address (inside the host's open scope) to the desktop. */
export async function shellOpen(url: string): Promise<void> {
  await invoke<null>('plugin:shell|open', { path: url });
}

export async function windowSetFullscreen(label: string, value: boolean): Promise<void> {
  await invoke<null>('plugin:window|set_fullscreen', { label, value });
}

/** Turns the window's spell checking on (its dictionaries load on the first call only). */
export async function windowLoadSpelling(label: string): Promise<void> {
  await invoke<null>('plugin:window|load_spelling', { label });
}

// --- Paths ---------------------------------------------------------------------

export function pathResolveDirectory(directory: BaseDirectory): Promise<string> {
  return invoke<string>('plugin:path|resolve_directory', { directory });
}

export function pathJoin(paths: readonly string[]): Promise<string> {
  return invoke<string>('plugin:path|join', { paths });
}

// --- Files -----------------------------------------------------------------------

export function fsExists(path: string, baseDir: BaseDirectory): Promise<boolean> {
  return invoke<boolean>('plugin:fs|exists', { path, options: { baseDir } });
}

export async function fsMkdir(path: string, baseDir: BaseDirectory, recursive: boolean): Promise<void> {
  await invoke<null>('plugin:fs|mkdir', { path, options: { baseDir, recursive } });
}

/** Writes raw bytes; the path and options travel as headers beside the byte body. */
export async function fsWriteFile(path: string, baseDir: BaseDirectory, bytes: Uint8Array): Promise<void> {
  await invoke<null>('plugin:fs|write_file', bytes, {
    headers: { path: encodeURIComponent(path), options: JSON.stringify({ baseDir }) },
  });
}

/** Reads a file by absolute path. The bridge delivers bytes; a plain number array is accepted too. */
export async function fsReadFile(path: string): Promise<Uint8Array<ArrayBuffer>> {
  const bytes = await invoke<Uint8Array<ArrayBuffer> | number[]>('plugin:fs|read_file', { path });
  return bytes instanceof Uint8Array ? bytes : Uint8Array.from(bytes);
}

// --- Automatic backups ---------------------------------------------------------
// Plain file names inside the "backups" folder of the configuration folder;
// the host reaches nothing else there.

/** A file of the backups folder: size in bytes, modification time in ms since the epoch. */
export interface BackupFolderEntry {
  name: string;
  size: number;
  modified: number;
}

/** The backups folder's files, by name; empty while the folder does not exist. */
export function backupFolderList(): Promise<BackupFolderEntry[]> {
  return invoke<BackupFolderEntry[]>('plugin:fs|backup_list', {});
}

export async function backupFolderRead(name: string): Promise<Uint8Array<ArrayBuffer>> {
  const bytes = await invoke<Uint8Array<ArrayBuffer> | number[]>('plugin:fs|backup_read', { name });
  return bytes instanceof Uint8Array ? bytes : Uint8Array.from(bytes);
}

/** Writes a whole file (making the folder first); it appears complete or not at all. */
export async function backupFolderWrite(name: string, bytes: Uint8Array): Promise<void> {
  await invoke<null>('plugin:fs|backup_write', bytes, { headers: { name } });
}

export async function backupFolderRemove(name: string): Promise<void> {
  await invoke<null>('plugin:fs|backup_remove', { name });
}

// --- Updater and process -------------------------------------------------------

/** A newer release the host found; `rid` keeps it on the host until it is installed. */
export interface UpdateOffer {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: unknown;
}

/** Progress of a download: the size when the server announced one, then each chunk, then the end. */
export type UpdateDownloadEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished'; data?: undefined };

/** Asks the release endpoint for a newer version; null when there is none. */
export function updaterCheck(): Promise<UpdateOffer | null> {
  return invoke<UpdateOffer | null>('plugin:updater|check', {});
}

/** Downloads, verifies and installs the offered update, reporting progress on the way. */
export async function updaterDownloadAndInstall(rid: number, onEvent: (event: UpdateDownloadEvent) => void): Promise<void> {
  const channel = openChannel((message) => onEvent(message as UpdateDownloadEvent));
  await invoke<null>('plugin:updater|download_and_install', { onEvent: channel, rid });
}

/** Ends the application and starts it again (the new version after an install). */
export async function processRestart(): Promise<void> {
  await invoke<null>('plugin:process|restart');
}
