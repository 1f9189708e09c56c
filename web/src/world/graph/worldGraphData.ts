import type { LayeredLayoutOptions, Point } from '../../canvas/layout';
import { getDb } from '../../store/db';
import type { WorldLists } from '../hub/worlds';
import { sameId, text, type Id, type StoredRow } from '../sheet/records';

/** The world lists the graph draws: everything but cultures and the bestiary. */
export type GraphLists = Pick<WorldLists, 'characters' | 'locations' | 'factions' | 'magicSystems' | 'events' | 'items'>;

export type WorldKind = 'char' | 'loc' | 'fac' | 'magic' | 'time' | 'item';

export interface KindInfo {
  kind: WorldKind;
  list: keyof GraphLists;
  /** Shown on each node of the kind. */
  label: string;
  /** The kind's filter toggle. */
  filter: string;
  color: string;
}

// In node order; the filter panel lists them in FILTER_ORDER.
export const WORLD_KINDS: readonly KindInfo[] = [
  { kind: 'char', list: 'characters', label: 'Personaje', filter: 'Personajes', color: '#10b981' },
  { kind: 'loc', list: 'locations', label: 'Ubicación', filter: 'Lugares', color: '#f59e0b' },
  { kind: 'fac', list: 'factions', label: 'Facción', filter: 'Facciones', color: '#a855f7' },
  { kind: 'magic', list: 'magicSystems', label: 'Magia', filter: 'Magia', color: '#06b6d4' },
  { kind: 'time', list: 'events', label: 'Evento', filter: 'Eventos', color: '#f43f5e' },
  { kind: 'item', list: 'items', label: 'Objeto', filter: 'Objetos', color: '#3b82f6' },
];

export const FILTER_ORDER: readonly WorldKind[] = ['char', 'loc', 'fac', 'time', 'item', 'magic'];

export const kindInfo = (kind: WorldKind): KindInfo => WORLD_KINDS.find((info) => info.kind === kind) ?? WORLD_KINDS[0];

/** One entity drawn as a node: its id is the kind's prefix and the row id. */
export interface WorldEntity {
  id: string;
  kind: WorldKind;
  label: string;
  novelId: Id;
}

/**
 * The nodes of the entities whose home novel is active. Entities reached
 * only through a linked novel belong to another book's graph.
 */
export function buildWorldEntities(lists: GraphLists, activeNovels: readonly Id[]): WorldEntity[] {
  const entities: WorldEntity[] = [];
  for (const { kind, list } of WORLD_KINDS) {
    for (const row of lists[list] as readonly StoredRow[]) {
      const home = row.novel_id;
      if (home === null || home === undefined || !activeNovels.some((id) => sameId(id, home))) continue;
      entities.push({ id: `${kind}-${row.id}`, kind, label: text(kind === 'time' ? row.title : row.name), novelId: home });
    }
  }
  return entities;
}

/** Shown when its kind's filter is on and its home novel is on the map. */
export function isShown(entity: WorldEntity, kinds: ReadonlySet<WorldKind>, mapNovels: readonly Id[]): boolean {
  return kinds.has(entity.kind) && mapNovels.some((id) => sameId(id, entity.novelId));
}

export const WORLD_LAYOUT: LayeredLayoutOptions = {
  direction: 'LR',
  rankSep: 150,
  nodeSep: 50,
  nodeWidth: 220,
  nodeHeight: 80,
  align: 'UL',
};

/**
 * The layered layout of nodes without edges: one rank, a single column in
 * list order. Computed directly, as the general layout takes seconds for a
 * thousand nodes.
 */
export function columnLayout(ids: readonly string[]): Map<string, Point> {
  const step = WORLD_LAYOUT.nodeHeight + WORLD_LAYOUT.nodeSep;
  return new Map(ids.map((id, index) => [id, { x: 0, y: index * step }]));
}

/**
 * Positions for a new node set: each node keeps the one it had; when any
 * node is new, everything is laid out afresh without edges (one column).
 */
export function placeNodes(ids: readonly string[], before: ReadonlyMap<string, Point>): Map<string, Point> {
  if (ids.every((id) => before.has(id))) return new Map(ids.map((id) => [id, before.get(id)!]));
  return columnLayout(ids);
}

/** A drawn link between two nodes; `novelId` is null until it has been stored. */
export interface WorldRelationship {
  id: string;
  source: string;
  target: string;
  label: string;
  novelId: Id | null;
}

interface RelationshipRow {
  id: unknown;
  novel_id: unknown;
  source: unknown;
  target: unknown;
  label: unknown;
}

const placeholders = (count: number): string => Array.from({ length: count }, (_, index) => `$${index + 1}`).join(', ');

function toRelationship(row: RelationshipRow): WorldRelationship {
  const novel = row.novel_id;
  return {
    id: text(row.id),
    source: text(row.source),
    target: text(row.target),
    label: text(row.label),
    novelId: typeof novel === 'number' || (typeof novel === 'string' && novel !== '') ? novel : null,
  };
}

/** The stored links of the novels; none without the host. */
export async function loadWorldRelationships(novelIds: readonly Id[]): Promise<WorldRelationship[]> {
  if (novelIds.length === 0) return [];
  const db = await getDb();
  if (!db) return [];
  const rows = await db.select<RelationshipRow>(`SELECT * FROM world_relationships WHERE novel_id IN (${placeholders(novelIds.length)})`, novelIds);
  return rows.map(toRelationship);
}

/**
 * Replaces the stored links of the novels with the list, all of it or
 * nothing: a refused row leaves the stored set as it was. A link not stored
 * before is filed under the first novel. Resolves with the list as stored.
 */
export async function storeWorldRelationships(novelIds: readonly Id[], list: readonly WorldRelationship[]): Promise<WorldRelationship[]> {
  if (novelIds.length === 0) return [...list];
  const db = await getDb();
  if (!db) throw new Error('world connections are kept only in the database');
  const filed = list.map((link) => ({ ...link, novelId: link.novelId ?? novelIds[0] }));
  await db.batch([
    { query: `DELETE FROM world_relationships WHERE novel_id IN (${placeholders(novelIds.length)})`, values: novelIds },
    ...filed.map((link) => ({
      query: 'INSERT INTO world_relationships (id, novel_id, source, target, label) VALUES ($1, $2, $3, $4, $5)',
      values: [link.id, link.novelId, link.source, link.target, link.label],
    })),
  ]);
  return filed;
}

/**
 * The working list once the map's novels change: the links read for the old
 * selection go (a save would file them again under the new one); links drawn
 * since the last save stay.
 */
export const keepUnsaved = (list: readonly WorldRelationship[]): WorldRelationship[] => list.filter((link) => link.novelId === null);

/** The loaded links take the place of stored ones; an empty load changes nothing. */
export function withLoaded(list: readonly WorldRelationship[], loaded: readonly WorldRelationship[]): WorldRelationship[] {
  if (loaded.length === 0) return [...list];
  const ids = new Set(loaded.map((link) => link.id));
  return [...loaded, ...keepUnsaved(list).filter((link) => !ids.has(link.id))];
}

/** "manual-" and the time in ms, moved on while the list already holds it. */
export function newRelationshipId(list: readonly WorldRelationship[], now = Date.now()): string {
  const taken = new Set(list.map((link) => link.id));
  let stamp = now;
  while (taken.has(`manual-${stamp}`)) stamp += 1;
  return `manual-${stamp}`;
}
