import {
  BACKUP_MEMBERS,
  InvalidBackupError,
  backupFileName,
  buildBackupArchive,
  readBackupArchive,
  type BackupContents,
  type BackupRow,
} from './backupArchive';
import { getDb, type BatchStatement, type Database } from './db';
import { BaseDirectory, fsExists, fsMkdir, fsWriteFile, pathJoin, pathResolveDirectory } from './hostCommands';

// Backing the library up into one archive and putting an archive back. A
// restore replaces every table in one batch, which the host runs as one
// transaction: the library afterwards is either the file's or, after any
// failure, exactly what it was. Before replacing, the current library is
// written as an ordinary backup into Documents/Quillmere/backups, so a
// restore of the wrong file can itself be undone by restoring that copy.

/** Emptied in this order: children before the rows they point at. */
const CLEAR_ORDER = [
  'writing_stats',
  'settings',
  'bestiary_flora',
  'timeline_events',
  'cultures',
  'magic_systems',
  'factions',
  'items',
  'locations',
  'characters',
  'chapter_snapshots',
  'chapters',
  'lexicon',
  'plot_edges',
  'timelines',
  'novels',
  'notes',
  'world_relationships',
];

/** Filled in this order: the rows others point at first. */
const INSERT_ORDER = [
  'novels',
  'chapters',
  'chapter_snapshots',
  'characters',
  'locations',
  'items',
  'factions',
  'magic_systems',
  'cultures',
  'timeline_events',
  'bestiary_flora',
  'settings',
  'writing_stats',
  'notes',
  'timelines',
  'plot_edges',
  'lexicon',
  'world_relationships',
];

// Rows go in as multi-row INSERTs: far fewer statements than rows (a batch
// holds at most 10,000) and each stays below SQLite's 32,766 parameters.
const MAX_ROWS_PER_INSERT = 500;
const MAX_PARAMETERS_PER_INSERT = 30_000;

const SAFETY_FOLDER = ['Quillmere', 'backups'] as const;

// --- Backup -------------------------------------------------------------------

/** Every backed-up table's rows, one SELECT each. */
export async function readTables(db: Database): Promise<Map<string, unknown[]>> {
  const tables = new Map<string, unknown[]>();
  for (const [, table] of BACKUP_MEMBERS) tables.set(table, await db.select(`SELECT * FROM ${table}`));
  return tables;
}

/** The whole library as backup bytes; without the host, the fallback store's. */
export async function createBackupArchive(now = new Date()): Promise<Uint8Array<ArrayBuffer>> {
  const db = await getDb();
  return buildBackupArchive(db ? await readTables(db) : fallbackTables(), now);
}

/** Hands bytes to the web view as a download; the host puts it in Downloads under a free name. */
export function downloadFile(name: string, bytes: Uint8Array<ArrayBuffer>, type: string): void {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.download = name;
  link.href = url;
  document.body.append(link);
  link.click();
  link.remove();
  // The download reads the object address after the click has returned.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

/** Builds the backup and hands it over as a download; false (logged) on failure. */
export async function backupDatabase(): Promise<boolean> {
  try {
    const now = new Date();
    downloadFile(backupFileName(now), await createBackupArchive(now), 'application/zip');
    return true;
  } catch (error) {
    console.error('Backup failed:', error);
    return false;
  }
}

// --- Restore --------------------------------------------------------------------

/** Reads and checks a chosen file; nothing is changed. Fails with InvalidBackupError. */
export async function readBackupFile(file: Blob): Promise<BackupContents> {
  let bytes: Uint8Array;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch {
    throw new InvalidBackupError('No se pudo leer el archivo.');
  }
  return readBackupArchive(bytes);
}

async function tableColumns(db: Database, table: string): Promise<Set<string>> {
  const rows = await db.select<{ name: string }>(`PRAGMA table_info(${table})`);
  return new Set(rows.map((row) => row.name));
}

/**
 * The columns restored: members of the rows that are columns of the table, in
 * the order first met. Only names the table itself reports reach the SQL
 * text; a member the table lacks (a column of a later version) is left out,
 * and a row lacking a member gets NULL there.
 */
function restoredColumns(rows: readonly BackupRow[], known: ReadonlySet<string>): string[] {
  const columns = new Set<string>();
  for (const row of rows) for (const name of Object.keys(row)) if (known.has(name)) columns.add(name);
  return [...columns];
}

function insertStatements(table: string, columns: readonly string[], rows: readonly BackupRow[]): BatchStatement[] {
  if (columns.length === 0) return rows.map(() => ({ query: `INSERT INTO ${table} DEFAULT VALUES` }));
  const perInsert = Math.max(1, Math.min(MAX_ROWS_PER_INSERT, Math.floor(MAX_PARAMETERS_PER_INSERT / columns.length)));
  const names = columns.map((column) => `"${column}"`).join(', ');
  const tuple = `(${columns.map(() => '?').join(', ')})`;
  const statements: BatchStatement[] = [];
  for (let start = 0; start < rows.length; start += perInsert) {
    const chunk = rows.slice(start, start + perInsert);
    statements.push({
      query: `INSERT INTO ${table} (${names}) VALUES ${chunk.map(() => tuple).join(', ')}`,
      values: chunk.flatMap((row) => columns.map((column) => row[column] ?? null)),
    });
  }
  return statements;
}

/** Every statement of the replacement, in order: clear all, then insert the file's rows. */
export async function restoreStatements(db: Database, contents: BackupContents): Promise<BatchStatement[]> {
  const statements: BatchStatement[] = [];
  for (const table of CLEAR_ORDER) {
    statements.push({ query: `DELETE FROM ${table}` });
    statements.push({ query: 'DELETE FROM sqlite_sequence WHERE name = ?', values: [table] });
  }
  for (const table of INSERT_ORDER) {
    const rows = contents.tables.get(table);
    if (!rows || rows.length === 0) continue;
    statements.push(...insertStatements(table, restoredColumns(rows, await tableColumns(db, table)), rows));
  }
  // A file without a settings row still leaves the one row every screen reads.
  statements.push({ query: "INSERT OR IGNORE INTO settings (id, name, alias) VALUES (1, 'Escritor Anónimo', '@autor')" });
  return statements;
}

function safetyCopyName(now: Date): string {
  const time = now.toISOString().slice(11, 23).replace(/[:.]/g, '');
  return backupFileName(now).replace(/\.zip$/, `_${time}_antes_de_restaurar.zip`);
}

/** Writes the current library as a backup below Documents; resolves with the file's full path. */
export async function writeSafetyCopy(now = new Date()): Promise<string> {
  const documents = BaseDirectory.Document;
  const folder = await pathJoin([...SAFETY_FOLDER]);
  if (!(await fsExists(folder, documents))) await fsMkdir(folder, documents, true);
  const relative = await pathJoin([folder, safetyCopyName(now)]);
  await fsWriteFile(relative, documents, await createBackupArchive(now));
  return pathJoin([await pathResolveDirectory(documents), relative]);
}

export class SafetyCopyError extends Error {
  constructor(cause: unknown) {
    super(`the current library could not be saved before the restore: ${cause instanceof Error ? cause.message : String(cause)}`, {
      cause,
    });
    this.name = 'SafetyCopyError';
  }
}

/** What a replacement left behind: where the copy of the replaced library is (none without the host). */
export interface RestoreOutcome {
  safetyCopy: string | null;
}

/**
 * Replaces the library with a checked backup. With the host: the statements
 * are built first, the current library is saved as a safety copy (no copy,
 * no restore), then everything is replaced in one batch.
 */
export async function replaceLibrary(contents: BackupContents): Promise<RestoreOutcome> {
  const db = await getDb();
  if (!db) {
    restoreFallbackStore(contents);
    return { safetyCopy: null };
  }
  const statements = await restoreStatements(db, contents);
  let safetyCopy: string;
  try {
    safetyCopy = await writeSafetyCopy();
  } catch (error) {
    throw new SafetyCopyError(error);
  }
  await db.batch(statements);
  return { safetyCopy };
}

/** Checks the file and replaces the library with it; false (logged) when refused or failed. */
export async function restoreDatabase(file: Blob): Promise<boolean> {
  try {
    await replaceLibrary(await readBackupFile(file));
    return true;
  } catch (error) {
    console.error('Restoration failed:', error);
    return false;
  }
}

// --- The fallback store (no host) -------------------------------------------------

/** Per-novel collections of the fallback store: key prefix → table. */
const NOVEL_COLLECTIONS: ReadonlyArray<readonly [prefix: string, table: string]> = [
  ['chapters_', 'chapters'],
  ['characters_', 'characters'],
  ['locations_', 'locations'],
  ['items_', 'items'],
  ['factions_', 'factions'],
  ['magic_', 'magic_systems'],
  ['cultures_', 'cultures'],
  ['timeline_', 'timeline_events'],
  ['bestiary_', 'bestiary_flora'],
];

/** Collections read for a backup but not written back by a restore. */
const READ_ONLY_COLLECTIONS: ReadonlyArray<readonly [prefix: string, table: string]> = [
  ['notes_', 'notes'],
  ['edges_', 'plot_edges'],
  ['lexicon_', 'lexicon'],
  ['snapshots_', 'chapter_snapshots'],
];

function storedList(key: string): unknown[] {
  try {
    const value: unknown = JSON.parse(localStorage.getItem(key) ?? '[]');
    return Array.isArray(value) ? value : [];
  } catch {
    return [];
  }
}

function storageKeys(): string[] {
  return Array.from({ length: localStorage.length }, (_, index) => localStorage.key(index) ?? '');
}

function fallbackTables(): Map<string, unknown[]> {
  const tables = new Map<string, unknown[]>([
    ['novels', storedList('novels')],
    ['writing_stats', storedList('writing_stats')],
  ]);
  const settings: unknown = JSON.parse(localStorage.getItem('user_settings') ?? 'null');
  tables.set('settings', settings && typeof settings === 'object' ? [settings] : []);
  const keys = storageKeys();
  for (const [prefix, table] of [...NOVEL_COLLECTIONS, ...READ_ONLY_COLLECTIONS]) {
    const rows = keys.filter((key) => key.startsWith(prefix) && key.length > prefix.length).flatMap(storedList);
    tables.set(table, rows);
  }
  return tables;
}

function restoreFallbackStore(contents: BackupContents): void {
  const rows = (table: string) => contents.tables.get(table) ?? [];
  const novels = rows('novels');
  localStorage.setItem('novels', JSON.stringify(novels));
  localStorage.setItem('writing_stats', JSON.stringify(rows('writing_stats')));
  localStorage.setItem('user_settings', JSON.stringify(rows('settings')[0] ?? {}));
  for (const [prefix, table] of NOVEL_COLLECTIONS) {
    for (const key of storageKeys()) if (key.startsWith(prefix) && key.length > prefix.length) localStorage.removeItem(key);
    for (const novel of novels) {
      const own = rows(table).filter((row) => String(row.novel_id) === String(novel.id));
      localStorage.setItem(prefix + String(novel.id), JSON.stringify(own));
    }
  }
}
