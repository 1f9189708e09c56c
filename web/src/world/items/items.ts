import { attributesOf } from '../sheet/AttributeList';
import type { EntityKind } from '../sheet/entityStore';
import { findById, idList, isObject, jsonText, metadataOf, readMetadata, sameId, text, type EntityRow, type Id, type Metadata, type NamedRow } from '../sheet/records';

/** A new item's type; it is an option too, so a new record's selector shows it. */
export const DEFAULT_ITEM_TYPE = 'Objeto';
export const ITEM_TYPES = [
  DEFAULT_ITEM_TYPE,
  'Arma',
  'Armadura',
  'Accesorio',
  'Herramienta',
  'Vehículo',
  'Reliquia',
  'Libro/Scroll',
  'Poción',
  'Tecnología',
  'Mágico',
  'Otro',
] as const;

export const DEFAULT_RARITY = 'Común';

/** Each rarity's chip colour and the strength (alpha) of the glow around the sheet's image. */
export const RARITIES: readonly (readonly [string, string, number])[] = [
  ['Común', '#64748b', 0.2],
  ['Poco Común', '#22c55e', 0.4],
  ['Raro', '#3b82f6', 0.5],
  ['Épico', '#a855f7', 0.6],
  ['Legendario', '#f59e0b', 0.7],
  ['Artefacto', '#ef4444', 0.8],
];

export interface RarityStyle {
  /** What the chip reads: the stored value as is, or "Común" when empty. */
  label: string;
  colour: string;
  glow: number;
}

/** The chip of a rarity; a value outside the list keeps its text and takes the "Común" look. */
export function rarityStyle(value: unknown): RarityStyle {
  const label = text(value) || DEFAULT_RARITY;
  const [, colour, glow] = RARITIES.find(([name]) => name === label) ?? RARITIES[0];
  return { label, colour, glow };
}

/** The glow behind the sheet's image: the rarity's colour at its alpha, stronger for a unique item. */
export function glowShadow(rarity: unknown, unique: boolean): string {
  const { colour, glow } = rarityStyle(rarity);
  const alpha = Math.round(glow * 255)
    .toString(16)
    .padStart(2, '0');
  return `0 0 ${unique ? 48 : 24}px ${unique ? 12 : 4}px ${colour}${alpha}`;
}

export const RUNE_SYMBOLS: readonly (readonly [string, string])[] = [
  ['Arcana', 'Arcana'],
  ['Ignis', 'Ignis (Fuego)'],
  ['Aqua', 'Aqua (Agua)'],
  ['Aer', 'Aer (Aire)'],
  ['Terra', 'Terra (Tierra)'],
  ['Lux', 'Lux (Luz)'],
  ['Umbra', 'Umbra (Sombra)'],
  ['Vita', 'Vita (Vida)'],
  ['Mortis', 'Mortis (Muerte)'],
  ['Mind', 'Mind (Mente)'],
  ['Tech', 'Tech (Tecno)'],
  ['Music', 'Music (Sonido)'],
];

const defaultGroups = (): Record<'properties' | 'lore' | 'technical', Metadata> => ({
  properties: { material: '', weight: '', value: '', condition: '', quantity: '1', is_unique: false },
  lore: { creator: '', age: '', original_location: '', legends: '' },
  technical: { dimensions: '', weight_kg: '', energy_source: '', complexity: '1' },
});

const LIST_KEYS = ['abilities', 'variations', 'sub_items', 'runes'] as const;

/**
 * The sheet's metadata for a stored value: `properties`, `lore` and
 * `technical` taken whole (keys other screens write, such as the faction and
 * owner links, stay) or their defaults; the lists or []; the custom
 * attributes; the author's notes. Throws on unreadable text (the sheet logs it).
 */
export function itemMetaFrom(value: unknown): Metadata {
  const stored = metadataOf(value);
  const meta: Metadata = { ...stored };
  for (const [group, fallback] of Object.entries(defaultGroups())) meta[group] = isObject(stored[group]) ? stored[group] : fallback;
  for (const key of LIST_KEYS) meta[key] = Array.isArray(stored[key]) ? stored[key] : [];
  meta.customAttributes = attributesOf(stored.customAttributes);
  meta.notes = text(stored.notes);
  return meta;
}

/** The components an item names, read from a list row. */
export const componentsOf = (item: EntityRow | undefined): Id[] => (item ? idList(readMetadata(item.metadata).sub_items) : []);

/**
 * Whether naming `candidate` as a component of `owner` would close a loop:
 * true when the candidate is the owner or reaches it through the components
 * stored on the list's items (the owner's own list is never walked: the
 * search stops on reaching it).
 */
export function makesCycle(items: readonly EntityRow[], owner: Id | undefined, candidate: Id): boolean {
  if (owner === undefined) return false;
  const seen = new Set<string>();
  const pending: Id[] = [candidate];
  while (pending.length > 0) {
    const current = pending.pop() as Id;
    if (sameId(current, owner)) return true;
    if (seen.has(String(current))) continue;
    seen.add(String(current));
    pending.push(...componentsOf(findById(items, current)));
  }
  return false;
}

/** The name of the entity an item belongs to, or "" when its type and id do not resolve. */
export function superiorName(row: EntityRow, lists: Record<string, readonly NamedRow[]>): string {
  const list = lists[text(row.parent_type)];
  return list ? text(findById(list, row.parent_id)?.name) : '';
}

/** The linked-novels subtitle of a sheet, or the kind's fallback. */
export const linkedSubtitle = (linked: readonly unknown[], fallback: string): string =>
  linked.length > 0 ? `+${linked.length} Proyectos Vinculados` : fallback;

export const ITEM_COLUMNS = ['novel_id', 'name', 'type', 'description', 'image', 'rarity', 'metadata', 'secondary_novels', 'parent_id', 'parent_type'] as const;

export const ITEM_KIND: EntityKind = {
  table: 'items',
  columns: ITEM_COLUMNS,
  values: (row, home, isNew) => [
    home,
    text(row.name),
    isNew ? text(row.type) || DEFAULT_ITEM_TYPE : text(row.type),
    text(row.description),
    text(row.image),
    isNew ? text(row.rarity) || DEFAULT_RARITY : text(row.rarity),
    jsonText(row.metadata, '{}'),
    jsonText(row.secondary_novels, '[]'),
    row.parent_id ?? null,
    row.parent_type || null,
  ],
};
