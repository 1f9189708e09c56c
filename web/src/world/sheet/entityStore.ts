import { membershipFilter } from '../../characters/characterData';
import { getDb } from '../../store/db';
import { mockStorage, type StoredRecord } from '../../store/mockStorage';
import type { EntityRow, Id, NovelRow } from './records';

// Reading and writing the lore tables for the hub and its module pages, with
// the fallback store standing in when there is no host.

export type LoreTable =
  | 'locations'
  | 'items'
  | 'factions'
  | 'magic_systems'
  | 'cultures'
  | 'timeline_events'
  | 'bestiary_flora'
  | 'characters';

/** Every lore table, in the order the saga sync walks them. */
export const LORE_TABLES: readonly LoreTable[] = [
  'locations',
  'items',
  'factions',
  'magic_systems',
  'cultures',
  'timeline_events',
  'bestiary_flora',
  'characters',
];

interface FallbackCollection {
  list(ids: readonly Id[]): StoredRecord[];
  listAll(): StoredRecord[];
  save(record: Record<string, unknown>): StoredRecord;
  update(id: Id, changes: Record<string, unknown>): StoredRecord | null;
  remove(id: Id): void;
}

const FALLBACK: Record<LoreTable, FallbackCollection> = {
  locations: { list: mockStorage.getLocations, listAll: mockStorage.getAllLocations, save: mockStorage.saveLocation, update: mockStorage.updateLocation, remove: mockStorage.deleteLocation },
  items: { list: mockStorage.getItems, listAll: mockStorage.getAllItems, save: mockStorage.saveItem, update: mockStorage.updateItem, remove: mockStorage.deleteItem },
  factions: { list: mockStorage.getFactions, listAll: mockStorage.getAllFactions, save: mockStorage.saveFaction, update: mockStorage.updateFaction, remove: mockStorage.deleteFaction },
  magic_systems: { list: mockStorage.getMagicSystems, listAll: mockStorage.getAllMagicSystems, save: mockStorage.saveMagicSystem, update: mockStorage.updateMagicSystem, remove: mockStorage.deleteMagicSystem },
  cultures: { list: mockStorage.getCultures, listAll: mockStorage.getAllCultures, save: mockStorage.saveCulture, update: mockStorage.updateCulture, remove: mockStorage.deleteCulture },
  timeline_events: { list: mockStorage.getTimelineEvents, listAll: mockStorage.getAllTimelineEvents, save: mockStorage.saveTimelineEvent, update: mockStorage.updateTimelineEvent, remove: mockStorage.deleteTimelineEvent },
  bestiary_flora: { list: mockStorage.getBestiaryEntries, listAll: mockStorage.getAllBestiaryEntries, save: mockStorage.saveBestiaryEntry, update: mockStorage.updateBestiaryEntry, remove: mockStorage.deleteBestiaryEntry },
  characters: { list: mockStorage.getCharacters, listAll: mockStorage.getAllCharacters, save: mockStorage.saveCharacter, update: mockStorage.updateCharacter, remove: mockStorage.deleteCharacter },
};

export const fallbackCollection = (table: LoreTable): FallbackCollection => FALLBACK[table];

export type ListOrder = 'name' | 'created_at' | null;

/** The rows of a table that belong to one of the novels (home or linked). */
export function memberQuery(table: LoreTable, count: number, order: ListOrder): string {
  const ordering = order === null ? '' : ` ORDER BY ${order} ASC`;
  return `SELECT * FROM ${table} WHERE ${membershipFilter(count)}${ordering}`;
}

// SQLite's default collation compares code units; so does this.
const compareBy = (order: Exclude<ListOrder, null>) => (a: StoredRecord, b: StoredRecord): number => {
  const [x, y] = [String(a[order] ?? ''), String(b[order] ?? '')];
  return x < y ? -1 : x > y ? 1 : 0;
};

export async function loadMembers<T extends EntityRow = EntityRow>(table: LoreTable, ids: readonly Id[], order: ListOrder): Promise<T[]> {
  const db = await getDb();
  if (!db) {
    const rows = FALLBACK[table].list(ids);
    return (order === null ? rows : rows.sort(compareBy(order))) as T[];
  }
  return db.select<T>(memberQuery(table, ids.length, order), ids);
}

/** Every novel, most recently updated first. */
export async function loadNovels(): Promise<NovelRow[]> {
  const db = await getDb();
  if (!db) {
    return mockStorage
      .getNovels()
      .sort((a, b) => String(b.updated_at).localeCompare(String(a.updated_at)))
      .map((record) => ({ ...record, title: String(record.title ?? '') }));
  }
  return db.select<NovelRow>('SELECT * FROM novels ORDER BY updated_at DESC');
}

/** How one kind writes its rows: the columns in statement order and their values. */
export interface EntityKind {
  table: LoreTable;
  columns: readonly string[];
  /** The values of `columns` for a row whose home novel is `home`. */
  values(row: EntityRow, home: Id | null, isNew: boolean): unknown[];
}

export function insertStatement(kind: EntityKind): string {
  const places = kind.columns.map((_, index) => `$${index + 1}`).join(', ');
  return `INSERT INTO ${kind.table} (${kind.columns.join(', ')}) VALUES (${places})`;
}

export function updateStatement(kind: EntityKind): string {
  const sets = kind.columns.map((column, index) => `${column} = $${index + 1}`).join(', ');
  return `UPDATE ${kind.table} SET ${sets} WHERE id = $${kind.columns.length + 1}`;
}

const hasId = (row: EntityRow): row is EntityRow & { id: Id } => row.id !== undefined && row.id !== null && row.id !== '';

/**
 * Stores a row handed back by a sheet: inserted without an id, updated with
 * one. `defaultHome` is the home novel of a row that has none. Returns the
 * row's id.
 */
export async function saveEntity(kind: EntityKind, row: EntityRow, defaultHome: Id | null): Promise<Id> {
  const home = row.novel_id ?? defaultHome ?? null;
  const isNew = !hasId(row);
  const values = kind.values(row, home, isNew);
  const db = await getDb();
  if (!db) {
    const record = Object.fromEntries(kind.columns.map((column, index) => [column, values[index]]));
    return isNew ? FALLBACK[kind.table].save(record).id : (FALLBACK[kind.table].update(row.id as Id, record)?.id ?? (row.id as Id));
  }
  if (isNew) return (await db.execute(insertStatement(kind), values)).lastInsertId;
  await db.execute(updateStatement(kind), [...values, row.id]);
  return row.id as Id;
}

export async function deleteEntity(table: LoreTable, id: Id): Promise<void> {
  const db = await getDb();
  if (!db) {
    FALLBACK[table].remove(id);
    return;
  }
  await db.execute(`DELETE FROM ${table} WHERE id = $1`, [id]);
}

/** One row as stored now, or null when it is gone. */
export async function loadRow<T extends EntityRow = EntityRow>(table: LoreTable | 'novels', id: Id): Promise<T | null> {
  const db = await getDb();
  if (!db) {
    const rows = table === 'novels' ? mockStorage.getNovels() : FALLBACK[table].listAll();
    return (rows.find((row) => String(row.id) === String(id)) as T | undefined) ?? null;
  }
  const [row] = await db.select<T>(`SELECT * FROM ${table} WHERE id = $1`, [id]);
  return row ?? null;
}
