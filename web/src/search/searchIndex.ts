import type { Database } from '../store/db';

// The full-text index over everything a writer can look for. It is derived
// data: never part of a backup, built again from its source tables when
// missing or damaged. Each indexed row's rowid is its source id times
// KIND_SLOTS plus its kind's code. The connection does not trust its schema,
// so triggers may not write to a virtual table: they only note the key of
// each changed row in a plain queue table (a keystroke's save costs one tiny
// insert), and the queue is folded into the index before each search.

export const SEARCH_TABLE = 'search_index';
const QUEUE_TABLE = 'search_queue';
const KIND_SLOTS = 16;
// Beyond this many changed rows (a restore, an import), building the index
// afresh is cheaper than one delete per row.
const REBUILD_ABOVE = 2000;

export type SearchKind =
  | 'chapter'
  | 'note'
  | 'lexicon'
  | 'character'
  | 'location'
  | 'item'
  | 'faction'
  | 'magic_system'
  | 'culture'
  | 'timeline_event'
  | 'bestiary';

interface Source {
  kind: SearchKind;
  code: number;
  table: string;
  /** The SQL expressions (over the row) indexed as its title and its body. */
  title: string;
  body: readonly string[];
}

export const SOURCES: readonly Source[] = [
  { kind: 'chapter', code: 1, table: 'chapters', title: 'title', body: ['content', 'summary'] },
  { kind: 'note', code: 2, table: 'notes', title: 'title', body: ['content'] },
  { kind: 'lexicon', code: 3, table: 'lexicon', title: 'word', body: [] },
  { kind: 'character', code: 4, table: 'characters', title: 'name', body: ['description', 'biography'] },
  { kind: 'location', code: 5, table: 'locations', title: 'name', body: ['description'] },
  { kind: 'item', code: 6, table: 'items', title: 'name', body: ['description'] },
  { kind: 'faction', code: 7, table: 'factions', title: 'name', body: ['description', 'motto'] },
  { kind: 'magic_system', code: 8, table: 'magic_systems', title: 'name', body: ['description', 'power_source', 'rules'] },
  { kind: 'culture', code: 9, table: 'cultures', title: 'name', body: ['description', 'traditions', 'beliefs'] },
  { kind: 'timeline_event', code: 10, table: 'timeline_events', title: 'title', body: ['description'] },
  { kind: 'bestiary', code: 11, table: 'bestiary_flora', title: 'name', body: ['description', 'habitat'] },
];

const BY_CODE = new Map(SOURCES.map((source) => [source.code, source]));

/** The kind and source id an index rowid stands for, or null for a rowid no source made. */
export function decodeRowid(rowid: number): { kind: SearchKind; id: number } | null {
  const source = BY_CODE.get(rowid % KIND_SLOTS);
  return source ? { kind: source.kind, id: Math.floor(rowid / KIND_SLOTS) } : null;
}

const CREATE_INDEX = `CREATE VIRTUAL TABLE ${SEARCH_TABLE} USING fts5(novel_id UNINDEXED, title, body, tokenize = 'unicode61 remove_diacritics 2', prefix = '2 3')`;

/**
 * A source as this library's table holds it. An older library may lack
 * some columns (the schema steps never add every later one): those read as
 * empty, so the index can be built for any library that opens.
 */
interface PresentSource extends Omit<Source, 'title'> {
  title: string | null;
  hasNovel: boolean;
}

// Columns change only when the schema steps run, which (re)build or check
// the index right after; each search then reuses what they found.
const presentByDb = new WeakMap<Database, Promise<readonly PresentSource[]>>();

async function readPresentSources(db: Database): Promise<readonly PresentSource[]> {
  return Promise.all(
    SOURCES.map(async (source) => {
      const columns = new Set((await db.select<{ name: string }>(`PRAGMA table_info(${source.table})`)).map((row) => row.name));
      return {
        ...source,
        title: columns.has(source.title) ? source.title : null,
        body: source.body.filter((column) => columns.has(column)),
        hasNovel: columns.has('novel_id'),
      };
    }),
  );
}

function presentSources(db: Database, fresh = false): Promise<readonly PresentSource[]> {
  let present = presentByDb.get(db);
  if (!present || fresh) {
    present = readPresentSources(db);
    presentByDb.set(db, present);
    present.catch(() => presentByDb.delete(db));
  }
  return present;
}

function rowValues(source: PresentSource, row: string): string {
  const body = source.body.map((column) => `coalesce(${row}.${column}, '')`).join(` || char(10) || `) || "''";
  const novel = source.hasNovel ? `${row}.novel_id` : 'NULL';
  const title = source.title ? `coalesce(${row}.${source.title}, '')` : "''";
  return `${row}.id * ${KIND_SLOTS} + ${source.code}, ${novel}, ${title}, ${body}`;
}

const triggerName = (source: Pick<Source, 'table'>, suffix: string) => `${SEARCH_TABLE}_${source.table}_${suffix}`;

/** Each trigger of a source, by name, with the statement that creates it. */
function triggers(source: PresentSource): Array<{ name: string; sql: string }> {
  const note = (row: string) => `INSERT OR IGNORE INTO ${QUEUE_TABLE} (key) VALUES (${row}.id * ${KIND_SLOTS} + ${source.code})`;
  // Only the indexed columns queue a row: the editor's other writes
  // (word count, status, order) cost nothing more than before.
  const watched = [...(source.hasNovel ? ['novel_id'] : []), ...(source.title ? [source.title] : []), ...source.body];
  const update = watched.length > 0 ? `UPDATE OF ${watched.join(', ')}` : 'UPDATE';
  const create = (suffix: string, event: string, body: string) => ({
    name: triggerName(source, suffix),
    sql: `CREATE TRIGGER ${triggerName(source, suffix)} AFTER ${event} ON ${source.table} BEGIN ${body}; END`,
  });
  return [
    create('ai', 'INSERT', note('new')),
    create('ad', 'DELETE', note('old')),
    create('au', update, `${note('old')}; ${note('new')}`),
  ];
}

function fill(source: PresentSource, where = ''): string {
  return `INSERT INTO ${SEARCH_TABLE} (rowid, novel_id, title, body) SELECT ${rowValues(source, 'src')} FROM ${source.table} AS src ${where}`;
}

const CREATE_QUEUE = `CREATE TABLE IF NOT EXISTS ${QUEUE_TABLE} (key INTEGER PRIMARY KEY)`;

async function indexExists(db: Database): Promise<boolean> {
  const rows = await db.select("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", [SEARCH_TABLE]);
  return rows.length > 0;
}

/** Drops the index and its triggers and builds both again from the source tables, all at once. */
export async function rebuildSearchIndex(db: Database): Promise<void> {
  const sources = await presentSources(db, true);
  await db.batch([
    ...SOURCES.flatMap((source) =>
      ['ai', 'ad', 'au'].map((suffix) => ({ query: `DROP TRIGGER IF EXISTS ${triggerName(source, suffix)}` })),
    ),
    { query: `DROP TABLE IF EXISTS ${SEARCH_TABLE}` },
    { query: CREATE_QUEUE },
    { query: `DELETE FROM ${QUEUE_TABLE}` },
    { query: CREATE_INDEX },
    ...sources.map((source) => ({ query: fill(source) })),
    ...sources.flatMap(triggers).map(({ sql }) => ({ query: sql })),
  ]);
}

/**
 * Makes sure the index exists and is in step: built once for a library that
 * has none (the first start of this version, or after it went missing), and
 * each trigger (re)created when absent or written for other columns. A start
 * on an index already in step writes nothing.
 */
export async function ensureSearchIndex(db: Database): Promise<void> {
  if (!(await indexExists(db))) {
    await rebuildSearchIndex(db);
    return;
  }
  const sources = await presentSources(db, true);
  const existing = new Map(
    (await db.select<{ name: string; sql: string }>("SELECT name, sql FROM sqlite_master WHERE type = 'trigger'")).map((row) => [row.name, row.sql]),
  );
  const stale = sources.flatMap(triggers).filter(({ name, sql }) => existing.get(name) !== sql);
  const queueExists = (await db.select("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", [QUEUE_TABLE])).length > 0;
  if (stale.length === 0 && queueExists) return;
  await db.batch([
    { query: CREATE_QUEUE },
    ...stale.flatMap(({ name, sql }) => [{ query: `DROP TRIGGER IF EXISTS ${name}` }, { query: sql }]),
  ]);
}

/** Folds the rows changed since the last search into the index, all at once. */
export async function applyQueuedChanges(db: Database): Promise<void> {
  const keys = (await db.select<{ key: number }>(`SELECT key FROM ${QUEUE_TABLE} LIMIT ${REBUILD_ABOVE + 1}`)).map((row) => row.key);
  if (keys.length === 0) return;
  if (keys.length > REBUILD_ABOVE) {
    await rebuildSearchIndex(db);
    return;
  }
  const sources = await presentSources(db);
  await db.batch([
    // By rowid, one at a time: the index finds a rowid at once but would scan for a list.
    ...keys.map((key) => ({ query: `DELETE FROM ${SEARCH_TABLE} WHERE rowid = ?`, values: [key] })),
    ...sources.map((source) => ({
      query: fill(source, `WHERE src.id IN (SELECT key / ${KIND_SLOTS} FROM ${QUEUE_TABLE} WHERE key % ${KIND_SLOTS} = ${source.code})`),
    })),
    // Only the keys folded in: a row changed meanwhile stays queued.
    ...keys.map((key) => ({ query: `DELETE FROM ${QUEUE_TABLE} WHERE key = ?`, values: [key] })),
  ]);
}

/** Whether an engine error says the index itself is unusable, so building it again mends it. */
export function isIndexFault(error: unknown): boolean {
  const text = error instanceof Error ? error.message : String(error);
  return /malformed|corrupt|no such table: (main\.)?search_index|fts5: (missing row|corrupt)|database disk image/i.test(text);
}
