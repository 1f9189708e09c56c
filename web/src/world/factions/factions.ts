import { attributesOf } from '../sheet/AttributeList';
import type { EntityKind } from '../sheet/entityStore';
import {
  groupOf,
  idList,
  includesText,
  isObject,
  jsonText,
  metadataOf,
  pathValue,
  readMetadata,
  sameId,
  text,
  type EntityRow,
  type Id,
  type Metadata,
  type NamedRow,
} from '../sheet/records';

export const FACTION_TYPES = [
  'Corporación',
  'Ejército',
  'Gremio',
  'Culto/Religión',
  'Organización Secreta',
  'Gobierno/Nación',
  'Rebelión',
  'Sindicato Criminal',
  'Nobleza',
  'Otro',
] as const;
export const DEFAULT_FACTION_TYPE = 'Gremio';
export const STATUSES = ['Oficial', 'Proscrito', 'Secreto', 'En el Exilio', 'Disuelto'] as const;
export const REACHES = ['Local', 'Regional', 'Continental', 'Global', 'Interplanetario', 'Universal'] as const;
export const RESOURCE_LEVELS = ['Escasos', 'Limitados', 'Medios', 'Abundantes', 'Ilimitados'] as const;
export const RELATION_TYPES = ['Alianza', 'Vasalaje', 'Guerra Fría', 'Conflicto', 'Tregua', 'Neutral'] as const;
export const POWERS = [
  ['military', 'Poder Militar'],
  ['political', 'Influencia Política'],
  ['economic', 'Sujeción Económica'],
  ['social', 'Influencia Social'],
] as const;

const defaultGroups = (): Metadata => ({
  colors: { primary: '#ef4444', secondary: '#1e1e1e' },
  vitals: { status: 'Oficial', recognition: 'Internacional' },
  power: { military: 5, political: 5, economic: 5, social: 5, influence: 5 },
  perception: { alignment: 0, reputation: 'Neutral' },
  lore: { foundation: '', motto: '', goals: '', secrets: '', milestones: [] },
  relations: { allies: [], enemies: [], rivals: [], treaties: '' },
  inventory_categories: { standard: [], elite: [], relics: [] },
});

const WHOLE_GROUPS = ['colors', 'vitals', 'power', 'perception', 'lore', 'relations', 'inventory_categories'] as const;

const storedOr = <T>(group: Metadata, key: string, fallback: T): T | unknown => (group[key] === undefined ? fallback : group[key]);

/**
 * The sheet's metadata for a stored value: most groups taken whole or as
 * their defaults, `structure` rebuilt key by key (an earlier single leader or
 * seat becomes a one-element list), the custom attributes and the notes.
 * Throws on unreadable text (the sheet logs it).
 */
export function factionMetaFrom(value: unknown): Metadata {
  const stored = metadataOf(value);
  const base = defaultGroups();
  const meta: Metadata = {};
  for (const group of WHOLE_GROUPS) meta[group] = isObject(stored[group]) ? stored[group] : base[group];
  const structure = groupOf(stored, 'structure');
  const listOrSingle = (list: string, single: string): Id[] => {
    if (Array.isArray(structure[list])) return idList(structure[list]);
    const one = structure[single];
    return one === null || one === undefined || one === '' ? [] : idList([one]);
  };
  meta.structure = {
    leader: storedOr(structure, 'leader', ''),
    leader_id: storedOr(structure, 'leader_id', null),
    headquarters: storedOr(structure, 'headquarters', ''),
    headquarters_id: storedOr(structure, 'headquarters_id', null),
    organization_chart: storedOr(structure, 'organization_chart', ''),
    leader_ids: listOrSingle('leader_ids', 'leader_id'),
    headquarters_ids: listOrSingle('headquarters_ids', 'headquarters_id'),
    reach: storedOr(structure, 'reach', 'Local'),
    resources: storedOr(structure, 'resources', 'Medios'),
    ranks: Array.isArray(structure.ranks) ? structure.ranks : ['Soldado', 'Oficial', 'Comandante'],
    units: Array.isArray(structure.units) ? structure.units : ['Pelotón', 'Escuadrón'],
    territories: Array.isArray(structure.territories) ? structure.territories : [],
  };
  meta.customAttributes = attributesOf(stored.customAttributes);
  meta.notes = text(stored.notes);
  return meta;
}

/** m = round(mean of the four powers), the bar being 10 × m percent; a card without powers uses 5 each. */
export function influence(row: EntityRow): number {
  const stored = readMetadata(row.metadata).power;
  const value = (key: string) => (!isObject(stored) ? 5 : typeof stored[key] === 'number' ? stored[key] : 0);
  return Math.round((value('military') + value('political') + value('economic') + value('social')) / 4);
}

export interface CardBadges {
  leader: boolean;
  allies: boolean;
  enemies: boolean;
}

export function cardBadges(row: EntityRow): CardBadges {
  const meta = readMetadata(row.metadata);
  const structure = groupOf(meta, 'structure');
  const relations = groupOf(meta, 'relations');
  const leaderId = structure.leader_id;
  return {
    leader: idList(structure.leader_ids).length > 0 || (leaderId !== null && leaderId !== undefined && leaderId !== ''),
    allies: Array.isArray(relations.allies) && relations.allies.length > 0,
    enemies: Array.isArray(relations.enemies) && relations.enemies.length > 0,
  };
}

export const statusOf = (row: EntityRow): string => text(pathValue(readMetadata(row.metadata), 'vitals.status')) || 'Oficial';
export const statusTone = (status: string): string => (status === 'Oficial' ? 'score-high' : status === 'Proscrito' ? 'score-low' : 'score-mid');

/** The chain of command top first, with each rank's index in the stored list and its shown width. */
export function pyramid(ranks: readonly string[]): { name: string; index: number; width: number; top: boolean }[] {
  return ranks
    .map((name, index) => ({ name, index }))
    .reverse()
    .map((rank, step) => ({ ...rank, width: 160 + 40 * step, top: step === 0 }));
}

/** "[+] Añadir Base": the new rank becomes the first element, the base. */
export const addBaseRank = (ranks: readonly string[], name: string): string[] => [name, ...ranks];

/** Removes a rank by its index; the top rank (the last) stays. */
export const removeRank = (ranks: readonly string[], index: number): string[] =>
  index === ranks.length - 1 ? [...ranks] : ranks.filter((_, at) => at !== index);

export interface AllyEntry {
  id: Id;
  type: string;
}

export const alliesOf = (meta: Metadata): AllyEntry[] => {
  const allies = pathValue(meta, 'relations.allies');
  return Array.isArray(allies) ? allies.filter((entry): entry is AllyEntry => isObject(entry) && entry.id !== undefined) : [];
};

/**
 * "Establecer Vínculo": the first faction in name order whose name holds the
 * text and that is neither this faction nor already tied; null when none.
 */
export function findTie(factions: readonly NamedRow[], allies: readonly AllyEntry[], typed: string, self: Id | undefined): NamedRow | null {
  const sorted = [...factions].sort((a, b) => {
    const [x, y] = [text(a.name), text(b.name)];
    return x < y ? -1 : x > y ? 1 : 0;
  });
  return (
    sorted.find(
      (faction) =>
        includesText(faction.name, typed) && !sameId(faction.id, self) && !allies.some((ally) => sameId(ally.id, faction.id)),
    ) ?? null
  );
}

/** The ids of the factions an item belongs to; unreadable metadata gives null. */
export function itemFactionIds(item: EntityRow): Id[] | null {
  try {
    return idList(pathValue(metadataOf(item.metadata), 'properties.faction_ids'));
  } catch {
    return null;
  }
}

export const assignedItems = <T extends EntityRow>(items: readonly T[], faction: Id | undefined): T[] =>
  faction === undefined ? [] : items.filter((item) => (itemFactionIds(item) ?? []).some((id) => sameId(id, faction)));

export const linkableItems = <T extends EntityRow>(items: readonly T[], faction: Id | undefined, search: string): T[] =>
  items.filter(
    (item) =>
      !(faction !== undefined && (itemFactionIds(item) ?? []).some((id) => sameId(id, faction))) &&
      (includesText(item.name, search) || includesText(item.type, search)),
  );

/** An item's metadata with the faction added to (or taken from) `properties.faction_ids`; the rest is kept. */
export function withFactionLink(metadata: Metadata, faction: Id, link: boolean): Metadata {
  const properties = groupOf(metadata, 'properties');
  const ids = idList(properties.faction_ids);
  const next = link ? (ids.some((id) => sameId(id, faction)) ? ids : [...ids, faction]) : ids.filter((id) => !sameId(id, faction));
  return { ...metadata, properties: { ...properties, faction_ids: next } };
}

/** The locations whose sovereignty is this faction. */
export const territoriesOf = <T extends EntityRow>(locations: readonly T[], faction: Id | undefined): T[] =>
  faction === undefined ? [] : locations.filter((location) => sameId(pathValue(readMetadata(location.metadata), 'society.faction_id'), faction));


export const FACTION_COLUMNS = ['novel_id', 'name', 'type', 'description', 'image', 'motto', 'metadata', 'secondary_novels', 'parent_id', 'parent_type'] as const;

export const FACTION_KIND: EntityKind = {
  table: 'factions',
  columns: FACTION_COLUMNS,
  values: (row, home, isNew) => [
    home,
    text(row.name),
    isNew ? text(row.type) || DEFAULT_FACTION_TYPE : text(row.type),
    text(row.description),
    text(row.image),
    text(row.motto),
    jsonText(row.metadata, '{}'),
    jsonText(row.secondary_novels, '[]'),
    row.parent_id ?? null,
    row.parent_type || null,
  ],
};
