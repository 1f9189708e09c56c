import { hasHost, invoke } from './bridge';
import { runSchemaSteps } from './schema';

const CONNECTION = 'sqlite:quillmere.db';

export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

/** What the SQL service can bind: text, numbers and NULL. */
type BindValue = string | number | null;

function toBindValue(value: unknown): BindValue {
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
    return new Database(await invoke<string>('plugin:sql|load', { db: connection }));
  }

  async execute(query: string, values: readonly unknown[] = []): Promise<ExecuteResult> {
    const [rowsAffected, lastInsertId] = await invoke<[number, number]>('plugin:sql|execute', {
      db: this.path,
      query,
      values: values.map(toBindValue),
    });
    return { rowsAffected, lastInsertId };
  }

  async select<T = Record<string, unknown>>(query: string, values: readonly unknown[] = []): Promise<T[]> {
    return invoke<T[]>('plugin:sql|select', { db: this.path, query, values: values.map(toBindValue) });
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
