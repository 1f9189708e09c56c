import { getDb, type BatchStatement } from '../../store/db';
import { safeParse } from '../../store/json';
import { LORE_TABLES, fallbackCollection, loadMembers, type LoreTable } from '../sheet/entityStore';
import { includesText, linkedNovelIds, sameId, type EntityRow, type Id, type NovelRow, type StoredRow } from '../sheet/records';

/** A saga, or one novel on its own; derived from the novels, never stored. */
export interface World {
  key: string;
  name: string;
  isSaga: boolean;
  novels: NovelRow[];
  image: string | null;
}

const sagaOf = (novel: NovelRow): string => (typeof novel.saga === 'string' ? novel.saga : '');
const imageOf = (novel: NovelRow): string | null => (typeof novel.image === 'string' && novel.image !== '' ? novel.image : null);

/**
 * Groups novels (most recently updated first) into worlds, in order of first
 * appearance. A saga's image is its first novel's, or the first later one's
 * when that has none.
 */
export function buildWorlds(novels: readonly NovelRow[]): World[] {
  const worlds = new Map<string, World>();
  for (const novel of novels) {
    const saga = sagaOf(novel);
    const key = saga !== '' ? saga : `single_${novel.id}`;
    const world = worlds.get(key);
    if (!world) {
      worlds.set(key, { key, name: saga !== '' ? saga : novel.title, isSaga: saga !== '', novels: [novel], image: imageOf(novel) });
      continue;
    }
    world.novels.push(novel);
    world.image ??= imageOf(novel);
  }
  return [...worlds.values()];
}

export const filterWorlds = (worlds: readonly World[], search: string): World[] =>
  worlds.filter((world) => includesText(world.name, search));

export const novelCountLabel = (count: number): string => `${count} ${count === 1 ? 'Novela' : 'Novelas'}`;

export interface WorldLists {
  locations: StoredRow[];
  items: StoredRow[];
  factions: StoredRow[];
  magicSystems: StoredRow[];
  cultures: StoredRow[];
  events: StoredRow[];
  bestiary: StoredRow[];
  characters: StoredRow[];
}

export const EMPTY_WORLD_LISTS: WorldLists = {
  locations: [],
  items: [],
  factions: [],
  magicSystems: [],
  cultures: [],
  events: [],
  bestiary: [],
  characters: [],
};

/** The eight lists of the active novels, read concurrently; null for no novels. */
export async function loadWorldLists(ids: readonly Id[]): Promise<WorldLists | null> {
  if (ids.length === 0) return null;
  const [locations, items, factions, magicSystems, cultures, events, bestiary, characters] = await Promise.all(
    LORE_TABLES.map((table) => loadMembers<StoredRow>(table, ids, null)),
  );
  return { locations, items, factions, magicSystems, cultures, events, bestiary, characters };
}

/** Ticking adds the novel at the end; unticking takes it out. */
export function toggleActive(active: readonly Id[], novel: Id): { active: Id[]; tick: boolean } {
  const tick = !active.some((id) => sameId(id, novel));
  return { active: tick ? [...active, novel] : active.filter((id) => !sameId(id, novel)), tick };
}

// Saga sync. Ticking a book links every row of the world to it; the links it
// adds are recorded in a ledger, so that unticking takes away only those and
// keeps links the writer set in a sheet.

export interface SyncRow {
  table: LoreTable;
  id: Id;
  novel_id: Id | null;
  secondary_novels: unknown;
}

export interface SyncChange {
  table: LoreTable;
  id: Id;
  /** The new linked novels, or null when the row stays as it is. */
  linked: Id[] | null;
  ledger: 'add' | 'remove' | null;
}

export const ledgerKey = (table: string, id: Id): string => `${table}:${id}`;

/** What a tick (or untick) of `novel` changes: only rows whose links or ledger entry change. */
export function planSagaSync(rows: readonly SyncRow[], novel: Id, tick: boolean, ledger: ReadonlySet<string>): SyncChange[] {
  const changes: SyncChange[] = [];
  for (const row of rows) {
    const linked = linkedNovelIds(row.secondary_novels);
    const listed = linked.some((id) => sameId(id, novel));
    const bySync = ledger.has(ledgerKey(row.table, row.id));
    if (tick) {
      if (listed || sameId(row.novel_id, novel)) continue;
      changes.push({ table: row.table, id: row.id, linked: [...linked, novel], ledger: 'add' });
    } else if (bySync) {
      changes.push({
        table: row.table,
        id: row.id,
        linked: listed ? linked.filter((id) => !sameId(id, novel)) : null,
        ledger: 'remove',
      });
    }
  }
  return changes;
}

const LEDGER_TABLE =
  'CREATE TABLE IF NOT EXISTS world_sync_links (table_name TEXT NOT NULL, row_id INTEGER NOT NULL, novel_id INTEGER NOT NULL, PRIMARY KEY (table_name, row_id, novel_id))';

export function syncStatements(changes: readonly SyncChange[], novel: Id): BatchStatement[] {
  return changes.flatMap((change) => {
    const statements: BatchStatement[] = [];
    if (change.linked) {
      statements.push({ query: `UPDATE ${change.table} SET secondary_novels = $1 WHERE id = $2`, values: [JSON.stringify(change.linked), change.id] });
    }
    if (change.ledger === 'add') {
      statements.push({
        query: 'INSERT OR IGNORE INTO world_sync_links (table_name, row_id, novel_id) VALUES ($1, $2, $3)',
        values: [change.table, change.id, novel],
      });
    } else if (change.ledger === 'remove') {
      statements.push({
        query: 'DELETE FROM world_sync_links WHERE table_name = $1 AND row_id = $2 AND novel_id = $3',
        values: [change.table, change.id, novel],
      });
    }
    return statements;
  });
}

const placeholders = (count: number): string => Array.from({ length: count }, (_, index) => `$${index + 1}`).join(', ');

const FALLBACK_LEDGER = 'world_sync_links';

/**
 * Ticks or unticks `novel` for the rows whose home novel is one of
 * `worldNovels`, in one transaction: every changed row is written, or none.
 */
export async function runSagaSync(worldNovels: readonly Id[], novel: Id, tick: boolean): Promise<void> {
  if (worldNovels.length === 0) return;
  const db = await getDb();
  if (!db) {
    syncFallback(worldNovels, novel, tick);
    return;
  }
  await db.execute(LEDGER_TABLE);
  const home = `novel_id IN (${placeholders(worldNovels.length)})`;
  const perTable = await Promise.all(
    LORE_TABLES.map(async (table) =>
      (await db.select<EntityRow & { id: Id }>(`SELECT id, novel_id, secondary_novels FROM ${table} WHERE ${home}`, worldNovels)).map(
        (row): SyncRow => ({ table, id: row.id, novel_id: row.novel_id ?? null, secondary_novels: row.secondary_novels }),
      ),
    ),
  );
  const ledgerRows = await db.select<{ table_name: string; row_id: Id }>(
    'SELECT table_name, row_id FROM world_sync_links WHERE novel_id = $1',
    [novel],
  );
  const ledger = new Set(ledgerRows.map((row) => ledgerKey(row.table_name, row.row_id)));
  const statements = syncStatements(planSagaSync(perTable.flat(), novel, tick, ledger), novel);
  if (statements.length > 0) await db.batch(statements);
}

function syncFallback(worldNovels: readonly Id[], novel: Id, tick: boolean): void {
  const stored = safeParse<unknown>(localStorage.getItem(FALLBACK_LEDGER), []);
  const ledgerEntries = new Set(Array.isArray(stored) ? stored.map(String) : []);
  const mine = `:${novel}`;
  const ledger = new Set([...ledgerEntries].filter((entry) => entry.endsWith(mine)).map((entry) => entry.slice(0, -mine.length)));
  const rows = LORE_TABLES.flatMap((table) =>
    fallbackCollection(table)
      .listAll()
      .filter((row) => worldNovels.some((id) => sameId(id, row.novel_id)))
      .map((row): SyncRow => ({ table, id: row.id, novel_id: (row.novel_id as Id | undefined) ?? null, secondary_novels: row.secondary_novels })),
  );
  for (const change of planSagaSync(rows, novel, tick, ledger)) {
    if (change.linked) fallbackCollection(change.table).update(change.id, { secondary_novels: JSON.stringify(change.linked) });
    const entry = `${ledgerKey(change.table, change.id)}${mine}`;
    if (change.ledger === 'add') ledgerEntries.add(entry);
    if (change.ledger === 'remove') ledgerEntries.delete(entry);
  }
  localStorage.setItem(FALLBACK_LEDGER, JSON.stringify([...ledgerEntries]));
}
