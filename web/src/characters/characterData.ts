import { getDb } from '../store/db';
import { mockStorage, type StoredRecord } from '../store/mockStorage';
import type { CharacterRow, Id, NamedRow, NovelRow } from './types';

// Reading and writing the `characters` table for the character page and the
// cast panel, with the fallback store standing in when there is no host.

export interface PickerLists {
  allLocations: NamedRow[];
  allFactions: NamedRow[];
  allMagicSystems: NamedRow[];
  allCultures: NamedRow[];
  allItems: NamedRow[];
}

export const EMPTY_PICKERS: PickerLists = {
  allLocations: [],
  allFactions: [],
  allMagicSystems: [],
  allCultures: [],
  allItems: [],
};

export interface CharacterPageData extends PickerLists {
  novels: NovelRow[];
  characters: CharacterRow[];
}

const NOVELS_BY_TITLE = 'SELECT id, title FROM novels ORDER BY title ASC';
const CHARACTERS_WITH_NOVEL =
  'SELECT c.*, n.title as novel_title FROM characters c JOIN novels n ON c.novel_id = n.id ORDER BY c.updated_at DESC';
const INSERT_CHARACTER =
  'INSERT INTO characters (novel_id, name, role, description, image, biography, metadata, secondary_novels) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)';
const UPDATE_CHARACTER =
  'UPDATE characters SET novel_id = $1, name = $2, role = $3, description = $4, image = $5, biography = $6, metadata = $7, secondary_novels = $8 WHERE id = $9';
const DELETE_CHARACTER = 'DELETE FROM characters WHERE id = $1';

/**
 * Rows of `novel_id IN (…) OR linked to one of them`, for `count` ids: the
 * same "$1" to "$n" list serves both halves, so the ids are bound once.
 */
export function membershipFilter(count: number): string {
  const list = Array.from({ length: count }, (_, index) => `$${index + 1}`).join(', ');
  return `novel_id IN (${list}) OR EXISTS (SELECT 1 FROM json_each(secondary_novels) WHERE value IN (${list}))`;
}

export function castQuery(count: number): string {
  return `SELECT * FROM characters WHERE ${membershipFilter(count)} ORDER BY name ASC`;
}

const byTitle = (a: StoredRecord, b: StoredRecord): number => String(a.title ?? '').localeCompare(String(b.title ?? ''));

// SQLite's default collation compares code units; so does this.
const byName = (a: StoredRecord, b: StoredRecord): number => {
  const [x, y] = [String(a.name ?? ''), String(b.name ?? '')];
  return x < y ? -1 : x > y ? 1 : 0;
};

/** Novels of the fallback store, whose records promise no title. */
const asNovels = (records: readonly StoredRecord[]): NovelRow[] =>
  records.map((record) => ({ ...record, title: String(record.title ?? '') }));

// The fallback store stamps `updated_at` on every save; creation time keeps
// an edited character in its place, as the database order does.
const newestFirst = (a: StoredRecord, b: StoredRecord): number =>
  String(b.created_at ?? '').localeCompare(String(a.created_at ?? ''));

/** Everything the character page shows and hands to the sheet. */
export async function loadCharacterPage(): Promise<CharacterPageData> {
  const db = await getDb();
  if (!db) {
    return {
      ...EMPTY_PICKERS,
      novels: asNovels(mockStorage.getNovels().sort(byTitle)),
      characters: mockStorage.getAllCharacters().sort(newestFirst) as CharacterRow[],
    };
  }
  const [novels, characters, allLocations, allFactions, allMagicSystems, allCultures, allItems] = await Promise.all([
    db.select<NovelRow>(NOVELS_BY_TITLE),
    db.select<CharacterRow>(CHARACTERS_WITH_NOVEL),
    db.select<NamedRow>('SELECT * FROM locations'),
    db.select<NamedRow>('SELECT * FROM factions'),
    db.select<NamedRow>('SELECT * FROM magic_systems'),
    db.select<NamedRow>('SELECT * FROM cultures'),
    db.select<NamedRow>('SELECT * FROM items'),
  ]);
  return { novels, characters, allLocations, allFactions, allMagicSystems, allCultures, allItems };
}

/** The characters of a set of novels: home novel or linked novel in the set, by name. */
export async function loadCast(novelIds: readonly Id[]): Promise<CharacterRow[]> {
  const db = await getDb();
  if (!db) return mockStorage.getCharacters(novelIds).sort(byName) as CharacterRow[];
  return db.select<CharacterRow>(castQuery(novelIds.length), novelIds);
}

/** Every novel, for the sheet's "Novela Asignada" selector. */
export async function loadAllNovels(): Promise<NovelRow[]> {
  const db = await getDb();
  if (!db) return asNovels(mockStorage.getNovels());
  return db.select<NovelRow>('SELECT * FROM novels');
}

const textOr = (value: unknown, fallback: string): unknown =>
  value === undefined || value === null ? fallback : value;

/**
 * Stores a row handed back by the sheet: inserted without `id`, updated
 * with it. `defaultNovelId` is the home novel of a row that has none.
 * `updated_at` is not written, so an edited character keeps its place.
 */
export async function saveCharacter(row: CharacterRow, defaultNovelId?: Id | null): Promise<void> {
  const novelId = row.novel_id ?? defaultNovelId ?? null;
  const db = await getDb();
  if (!db) {
    saveInFallbackStore(row, novelId);
    return;
  }
  if (row.id === undefined || row.id === null) {
    await db.execute(INSERT_CHARACTER, [
      novelId,
      row.name,
      row.role || 'Secundario',
      textOr(row.description, ''),
      textOr(row.image, ''),
      textOr(row.biography, ''),
      textOr(row.metadata, '{}'),
      textOr(row.secondary_novels, '[]'),
    ]);
    return;
  }
  await db.execute(UPDATE_CHARACTER, [
    novelId,
    row.name,
    row.role,
    row.description,
    row.image,
    row.biography,
    row.metadata,
    textOr(row.secondary_novels, '[]'),
    row.id,
  ]);
}

function saveInFallbackStore(row: CharacterRow, novelId: Id | null): void {
  // The novel title is joined in when listing, never stored.
  const { novel_title: _joined, ...columns } = row;
  const isNew = row.id === undefined || row.id === null;
  mockStorage.saveCharacter({
    ...columns,
    novel_id: novelId,
    role: isNew ? row.role || 'Secundario' : row.role,
    description: textOr(row.description, ''),
    image: textOr(row.image, ''),
    biography: textOr(row.biography, ''),
    metadata: textOr(row.metadata, '{}'),
    secondary_novels: textOr(row.secondary_novels, '[]'),
  });
}

export async function deleteCharacter(id: Id): Promise<void> {
  const db = await getDb();
  if (!db) {
    mockStorage.deleteCharacter(id);
    return;
  }
  await db.execute(DELETE_CHARACTER, [id]);
}

/** The character page's new character: its home is the chosen novel, else the first by title. */
export function newPageDraft(selectedNovelId: string, novels: readonly NovelRow[]): CharacterRow {
  const selected = novels.find((novel) => String(novel.id) === selectedNovelId);
  return {
    name: 'Nuevo Personaje',
    role: 'Protagonista',
    novel_id: (selected ?? novels[0])?.id ?? null,
    description: '',
    biography: '',
    metadata: JSON.stringify({
      tags: [],
      traits: [],
      visuals: { colors: [] },
      vitals: { age: '', height: '', origin: '', archetype: '' },
    }),
  };
}

/** The cast panel's new character: no name and no metadata, so the sheet shows every default. */
export function newCastDraft(novelId: Id | null): CharacterRow {
  return { novel_id: novelId, role: 'Protagonista' };
}

/**
 * The character page's rule before storing: a row without a novel takes the
 * novel chosen in the filter; null when it still lacks a name or a novel.
 */
export function completePageRow(row: CharacterRow, selectedNovelId: string, novels: readonly NovelRow[]): CharacterRow | null {
  const selected = novels.find((novel) => String(novel.id) === selectedNovelId);
  const novelId = row.novel_id ?? selected?.id ?? null;
  if (!row.name || novelId === null) return null;
  return { ...row, novel_id: novelId, description: textOr(row.description, '') as string, image: textOr(row.image, '') as string };
}
