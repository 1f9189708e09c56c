import { linkedNovelIds } from '../../characters/profile';
import type { Id, NamedRow, NovelRow } from '../../characters/types';

export type { Id, NamedRow, NovelRow };

/**
 * A row of one of the lore tables, or a draft of one. `metadata` and
 * `secondary_novels` are JSON text as stored; drafts may carry them parsed
 * or not at all.
 */
export interface EntityRow {
  id?: Id;
  novel_id?: Id | null;
  name?: string | null;
  type?: string | null;
  description?: string | null;
  image?: string | null;
  metadata?: string | Record<string, unknown> | null;
  secondary_novels?: string | unknown[] | null;
  [column: string]: unknown;
}

export type Metadata = Record<string, unknown>;

export const sameId = (a: unknown, b: unknown): boolean =>
  a !== null && a !== undefined && b !== null && b !== undefined && a !== '' && b !== '' && String(a) === String(b);

export const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/**
 * The metadata object of a row: an object as is, text parsed, empty text as
 * {}. Throws on text that is not a JSON object, so a sheet can log its own
 * message and open with its defaults.
 */
export function metadataOf(value: unknown): Metadata {
  if (value === undefined || value === null || value === '') return {};
  if (isObject(value)) return value;
  const parsed: unknown = JSON.parse(String(value));
  if (parsed === null) return {};
  if (!isObject(parsed)) throw new SyntaxError('metadata is not an object');
  return parsed;
}

/** The metadata of a row for readers of lists: anything unreadable counts as empty. */
export function readMetadata(value: unknown): Metadata {
  try {
    return metadataOf(value);
  } catch {
    return {};
  }
}

export const groupOf = (metadata: Metadata, key: string): Metadata => {
  const group = metadata[key];
  return isObject(group) ? group : {};
};

export const idList = (value: unknown): Id[] =>
  Array.isArray(value) ? value.filter((id): id is Id => typeof id === 'number' || (typeof id === 'string' && id !== '')) : [];

export const textList = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === 'string') : [];

export const text = (value: unknown): string => (typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '');

export { linkedNovelIds };

/** The entity of a list with this id, if any. */
export function findById<T extends { id?: Id }>(list: readonly T[], id: unknown): T | undefined {
  return list.find((entry) => sameId(entry.id, id));
}

/** The name of the entity with this id, or the fallback. */
export function nameOf(list: readonly NamedRow[], id: unknown, fallback: string): string {
  const name = findById(list, id)?.name;
  return typeof name === 'string' && name !== '' ? name : fallback;
}

/** The project line of a sheet: the home novel's title in upper case, or the kind's fallback. */
export function projectLine(allNovels: readonly NovelRow[], home: unknown, fallback: string): string {
  const novel = findById(allNovels, home);
  return `PROYECTO: ${novel ? novel.title.toUpperCase() : fallback}`;
}

/** Case-insensitive containment, as every search box of the hub matches. */
export const includesText = (value: unknown, search: string): boolean =>
  text(value).toLowerCase().includes(search.toLowerCase());

/** A value counts as filled when truthy, not "" and, for an array, not empty. */
export const isFilled = (value: unknown): boolean =>
  Boolean(value) && value !== '' && !(Array.isArray(value) && value.length === 0);

/** Reads a dotted path ("geography.climate") of a metadata object. */
export function pathValue(source: unknown, path: string): unknown {
  return path.split('.').reduce<unknown>((value, key) => (isObject(value) ? value[key] : undefined), source);
}

/** round(filled ÷ slots × 100), 0 without slots. */
export const filledPercent = (values: readonly unknown[]): number =>
  values.length === 0 ? 0 : Math.round((values.filter(isFilled).length / values.length) * 100);

/** A row as loaded: it has its id. */
export type StoredRow = EntityRow & { id: Id };

/** A JSON column's value as text: text as is, a parsed value stringified, nothing as `empty`. */
export const jsonText = (value: unknown, empty: string): string =>
  typeof value === 'string' && value !== '' ? value : value === undefined || value === null || value === '' ? empty : JSON.stringify(value);

/** A selector's options plus a stored value that is not among them, so the selector shows what is stored. */
export const withCurrent = (options: readonly string[], value: string): readonly string[] =>
  value === '' || options.includes(value) ? options : [...options, value];
