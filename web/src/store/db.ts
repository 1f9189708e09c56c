import { hasHost } from './bridge';
import { type SqlBindValue, sqlExecute, sqlLoad, sqlSelect } from './hostCommands';
import { runSchemaSteps } from './schema';

const CONNECTION = 'sqlite:quillmere.db';

export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

function toBindValue(value: unknown): SqlBindValue {
  if (value === null || value === undefined) return null;
  if (typeof value === 'boolean') return value ? 1 : 0;
  if (typeof value === 'string') return value;
  if (typeof value === 'number') {
    // JSON would quietly turn NaN and Infinity into NULL.
    if (!Number.isFinite(value)) throw new TypeError(`Cannot bind non-finite number ${value}`);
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
}

// `opening` is the single flight every caller of getDb shares.
let opening: Promise<Database> | null = null;

/**
 * The shared connection, opened and brought up to date once per run, or null
 * without the host. Callers that arrive while it is opening wait for the same
 * work. When a schema step fails, everyone waiting gets the error, and the
 * loaded database is kept for the rest of the run: later calls receive it
 * without running the steps again (they run again at the next start). A
 * failed load is tried again by the next call.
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
    throw error;
  }
  try {
    await runSchemaSteps(loaded);
  } catch (error) {
    opening = Promise.resolve(loaded);
    throw error;
  }
  return loaded;
}
