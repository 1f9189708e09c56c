import type { CustomAttribute, Id, Trait } from './types';

// List arithmetic of the sheet: tags, accessories, linked novels, and the
// new entries of its editable lists. Pure: each returns a new list.

const sameId = (a: Id | null | undefined, b: Id | null | undefined): boolean =>
  a !== null && a !== undefined && b !== null && b !== undefined && String(a) === String(b);

export const containsId = (ids: readonly Id[], id: Id): boolean => ids.some((other) => sameId(other, id));

/** Adds the trimmed text unless it is empty or already in the list. */
export function addUnique(list: readonly string[], text: string): string[] {
  const entry = text.trim();
  return entry === '' || list.includes(entry) ? [...list] : [...list, entry];
}

export const withoutIndex = <T>(list: readonly T[], index: number): T[] => list.filter((_, at) => at !== index);

/** Accessories as a list; older data holds one comma-separated text. */
export function accessoryList(value: unknown): string[] {
  if (Array.isArray(value)) return value.filter((entry): entry is string => typeof entry === 'string');
  if (typeof value !== 'string') return [];
  return value
    .split(',')
    .map((part) => part.trim())
    .filter((part) => part !== '');
}

export interface AccessoryInput {
  entries: string[];
  /** What stays in the text field. */
  field: string;
}

/**
 * Typing into the accessories field: each part before the last comma
 * becomes an entry; the text after the last comma stays in the field.
 */
export function typeAccessories(entries: readonly string[], typed: string): AccessoryInput {
  if (!typed.includes(',')) return { entries: [...entries], field: typed };
  const parts = typed.split(',');
  const field = parts.pop() ?? '';
  return { entries: parts.reduce<string[]>(addUnique, [...entries]), field };
}

/** Enter or leaving the field: the field's text becomes an entry. */
export function commitAccessory(entries: readonly string[], field: string): AccessoryInput {
  return { entries: addUnique(entries, field), field: '' };
}

export interface NovelLinks {
  novel_id: Id | null;
  secondary_novels: Id[];
}

/** Ticks or unticks a linked novel. */
export function toggleLinkedNovel(linked: readonly Id[], novelId: Id): Id[] {
  return containsId(linked, novelId) ? linked.filter((id) => !sameId(id, novelId)) : [...linked, novelId];
}

/**
 * "Hacer Original": a linked novel becomes the home novel, and the old home
 * novel becomes a linked one.
 */
export function makeOriginal(links: NovelLinks, newHome: Id): NovelLinks {
  const oldHome = links.novel_id;
  const withOldHome = oldHome === null || containsId(links.secondary_novels, oldHome)
    ? [...links.secondary_novels]
    : [...links.secondary_novels, oldHome];
  return { novel_id: newHome, secondary_novels: withOldHome.filter((id) => !sameId(id, newHome)) };
}

export function newTrait(now = Date.now()): Trait {
  return { id: `t${now}`, name: 'Nuevo Rasgo', secondaryName: 'Opuesto', value: 0, type: 'scale' };
}

export function newAttribute(now = Date.now()): CustomAttribute {
  return { id: `attr_${now}`, name: 'Nuevo Atributo', value: '' };
}

/** Replaces the element at `index` with a changed copy. */
export function updateAt<T>(list: readonly T[], index: number, change: Partial<T>): T[] {
  return list.map((item, at) => (at === index ? { ...item, ...change } : item));
}
