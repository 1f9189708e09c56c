import { hasHost } from './bridge';
import {
  BaseDirectory,
  type SqlBindValue,
  pathJoin,
  pathResolveDirectory,
  sqlBatch,
  sqlExecute,
  sqlLoad,
  sqlSelect,
} from './hostCommands';
import { SCHEMA_VERSION, readSchemaVersion, runSchemaSteps } from './schema';
import { wellFormed } from './wellFormed';

const FILE_NAME = 'quillmere.db';
const CONNECTION = `sqlite:${FILE_NAME}`;

export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

export interface BatchStatement {
  query: string;
  values?: readonly unknown[];
}

function toBindValue(value: unknown): SqlBindValue {
  if (value === null || value === undefined) return null;
  if (typeof value === 'boolean') return value ? 1 : 0;
  if (typeof value === 'string') return wellFormed(value);
  if (typeof value === 'number') {
    // JSON would quietly turn NaN and Infinity into NULL.
    if (!Number.isFinite(value)) throw new TypeError(`Cannot bind non-finite number ${value}`);
    // Beyond 2^53 a number is already some neighbour of the integer meant;
    // such integers travel as their exact text.
    if (Number.isInteger(value) && !Number.isSafeInteger(value)) {
      throw new TypeError(`Cannot bind ${value} exactly: pass integers beyond 2^53 as text`);
    }
    return value;
  }
  if (typeof value === 'object') return JSON.stringify(value);
  throw new TypeError(`Cannot bind a value of type ${typeof value}`);
}

/** One database of the SQL service, addressed by the text that loading returned. */
export class Database {
  readonly path: string;

  private constructor(path: string) {
    this.path = path;
  }

  static async load(connection: string): Promise<Database> {
    return new Database(await sqlLoad(connection));
  }

  async execute(query: string, values: readonly unknown[] = []): Promise<ExecuteResult> {
    const [rowsAffected, lastInsertId] = await sqlExecute(this.path, query, values.map(toBindValue));
    return { rowsAffected, lastInsertId };
  }

  async select<T = Record<string, unknown>>(query: string, values: readonly unknown[] = []): Promise<T[]> {
    return sqlSelect<T>(this.path, query, values.map(toBindValue));
  }

  /**
   * Runs the statements in one transaction: every one of them, or none when
   * one fails (the error text names the failing statement's index, from 0).
   */
  async batch(statements: readonly BatchStatement[]): Promise<ExecuteResult[]> {
    const results = await sqlBatch(
      this.path,
      statements.map(({ query, values = [] }) => ({ query, values: values.map(toBindValue) })),
    );
    return results.map(([rowsAffected, lastInsertId]) => ({ rowsAffected, lastInsertId }));
  }
}

/**
 * Why the database cannot be used: written by a newer version of the
 * application, damaged, only readable, or not openable at all.
 */
export type StartupFailureKind = 'newer' | 'damaged' | 'readonly' | 'unreadable';

/** The database was not opened for use; whatever the kind, its file was left untouched. */
export class DatabaseStartupError extends Error {
  readonly kind: StartupFailureKind;
  /** The database file's full path, when the host could name it. */
  readonly file: string | null;

  constructor(kind: StartupFailureKind, file: string | null, detail: string) {
    super(detail);
    this.name = 'DatabaseStartupError';
    this.kind = kind;
    this.file = file;
  }
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** The kind of fault an engine text reports, or null for a fault of a statement itself. */
function faultKind(text: string): StartupFailureKind | null {
  if (/file is not a database|malformed|corrupt/i.test(text)) return 'damaged';
  if (/readonly|read-only/i.test(text)) return 'readonly';
  if (/unable to open|disk I\/O error|permission denied|locked|config (path|dir)/i.test(text)) return 'unreadable';
  return null;
}

async function databaseFile(): Promise<string | null> {
  try {
    return await pathJoin([await pathResolveDirectory(BaseDirectory.AppConfig), FILE_NAME]);
  } catch {
    return null;
  }
}

async function startupError(kind: StartupFailureKind, detail: string): Promise<DatabaseStartupError> {
  return new DatabaseStartupError(kind, await databaseFile(), detail);
}

// A file SQLite can only read is opened without complaint and refuses the
// first write. This UPDATE takes the write lock yet changes no row, so it
// finds that out while writing nothing. Before the first start there is no
// settings table; the first CREATE TABLE then finds it out instead.
async function probeWritable(db: Database): Promise<void> {
  try {
    await db.execute('UPDATE settings SET id = id WHERE 0');
  } catch (error) {
    if (!/no such table/i.test(errorText(error))) throw error;
  }
}

// `opening` is the single flight every caller of getDb shares.
let opening: Promise<Database> | null = null;

/**
 * The shared connection, opened and brought up to date once per run, or null
 * without the host. Callers that arrive while it is opening wait for the same
 * work. When a schema step fails, everyone waiting gets the error, and the
 * loaded database is kept for the rest of the run: later calls receive it
 * without running the steps again (they run again at the next start). A
 * failed load is tried again by the next call. A database that is newer,
 * damaged or read-only fails with a DatabaseStartupError, for this caller and
 * every later one, and is never written to.
 */
export async function getDb(): Promise<Database | null> {
  if (!hasHost()) return null;
  opening ??= openDatabase();
  return opening;
}

async function openDatabase(): Promise<Database> {
  let loaded: Database;
  try {
    loaded = await Database.load(CONNECTION);
  } catch (error) {
    opening = null;
    throw await startupError('unreadable', errorText(error));
  }
  let version: number;
  try {
    version = await readSchemaVersion(loaded);
    if (version <= SCHEMA_VERSION) await probeWritable(loaded);
  } catch (error) {
    const text = errorText(error);
    throw await startupError(faultKind(text) ?? 'unreadable', text);
  }
  if (version > SCHEMA_VERSION) {
    throw await startupError('newer', `schema version ${version}, this version knows up to ${SCHEMA_VERSION}`);
  }
  try {
    await runSchemaSteps(loaded, version);
  } catch (error) {
    const kind = faultKind(errorText(error));
    if (kind === 'damaged' || kind === 'readonly') throw await startupError(kind, errorText(error));
    opening = Promise.resolve(loaded);
    throw error;
  }
  return loaded;
}
