import { getDb } from '../../store/db';
import { safeParse } from '../../store/json';
import { mockStorage } from '../../store/mockStorage';
import type { CharacterRow, Id, Relation } from '../types';

// Relations live in the owner's `metadata.relationships`: the sheet's
// working profile for the character being edited, the stored row for
// everybody else.

export const RELATION_TYPES = [
  { type: 'Amistad', color: '#3b82f6' },
  { type: 'Enemistad', color: '#ef4444' },
  { type: 'Familia', color: '#eab308' },
  { type: 'Romance', color: '#d946ef' },
] as const;

export const DEFAULT_RELATION_TYPE = 'Amistad';
const OTHER_COLOR = '#cbd5e1';

export function relationColor(type: string): string {
  return RELATION_TYPES.find((known) => known.type === type)?.color ?? OTHER_COLOR;
}

export const nodeIdOf = (id: Id): string => `character-${id}`;

/** The owner a node id names: the kind before the first hyphen, the id after the last. */
export function ownerOf(nodeId: string): { kind: string; id: string } {
  return { kind: nodeId.slice(0, nodeId.indexOf('-')), id: nodeId.slice(nodeId.lastIndexOf('-') + 1) };
}

export interface GraphNode {
  id: string;
  character: CharacterRow;
  current: boolean;
}

export interface GraphEdge {
  id: string;
  source: string;
  target: string;
  type: string;
  description: string;
  /** Node id of the character holding the relation, whichever way it is drawn. */
  owner: string;
  targetId: string;
}

export interface RelationGraph {
  nodes: GraphNode[];
  edges: GraphEdge[];
}

function relationsIn(metadata: unknown): Relation[] {
  const parsed = safeParse<unknown>(metadata, {});
  const list = parsed && typeof parsed === 'object' ? (parsed as Record<string, unknown>).relationships : undefined;
  return Array.isArray(list) ? list.filter((relation): relation is Relation => Boolean(relation) && typeof relation === 'object') : [];
}

/**
 * Nodes and edges among the characters read: every edge touching the
 * current character starts at it; characters joined by no edge are left out.
 */
export function buildRelationGraph(characters: readonly CharacterRow[], currentId: Id, working: readonly Relation[]): RelationGraph {
  const current = nodeIdOf(currentId);
  const ordered = [
    ...characters.filter((character) => String(character.id) === String(currentId)),
    ...characters.filter((character) => String(character.id) !== String(currentId)),
  ];
  const known = new Set(ordered.map((character) => nodeIdOf(character.id ?? '')));
  const edges: GraphEdge[] = [];
  for (const character of ordered) {
    const owner = nodeIdOf(character.id ?? '');
    const relations = owner === current ? working : relationsIn(character.metadata);
    for (const relation of relations) {
      const targetId = String(relation.targetId);
      const type = String(relation.type ?? '');
      const reversed = targetId === current;
      const [source, target] = reversed ? [current, owner] : [owner, targetId];
      if (!known.has(source) || !known.has(target)) continue;
      edges.push({
        id: `e-manual-${owner}-${targetId}-${type}`,
        source,
        target,
        type,
        description: String(relation.description ?? ''),
        owner,
        targetId,
      });
    }
  }
  const joined = new Set(edges.flatMap((edge) => [edge.source, edge.target]));
  const nodes = ordered
    .map((character) => ({ id: nodeIdOf(character.id ?? ''), character, current: nodeIdOf(character.id ?? '') === current }))
    .filter((node) => node.current || joined.has(node.id));
  return { nodes, edges };
}

/** The nodes whose name holds the text, and the edges between two of them. */
export function searchGraph(graph: RelationGraph, text: string): RelationGraph {
  const wanted = text.toLowerCase();
  if (wanted === '') return graph;
  const nodes = graph.nodes.filter((node) => (node.character.name ?? '').toLowerCase().includes(wanted));
  const shown = new Set(nodes.map((node) => node.id));
  return { nodes, edges: graph.edges.filter((edge) => shown.has(edge.source) && shown.has(edge.target)) };
}

/** Appends the relation unless the owner already holds one with its target and type. */
export function withRelation(list: readonly Relation[], relation: Relation): Relation[] {
  const held = list.some((existing) => existing.targetId === relation.targetId && existing.type === relation.type);
  return held ? [...list] : [...list, relation];
}

/** Gives the relation to `targetId` of type `was` a new type and description. */
export function withEditedRelation(list: readonly Relation[], targetId: string, was: string, type: string, description: string): Relation[] {
  return list.map((relation) => (relation.targetId === targetId && relation.type === was ? { ...relation, type, description } : relation));
}

export function withoutRelation(list: readonly Relation[], targetId: string, type: string): Relation[] {
  return list.filter((relation) => !(relation.targetId === targetId && relation.type === type));
}

export async function loadNovelCharacters(novelId: Id): Promise<CharacterRow[]> {
  const db = await getDb();
  if (!db) return mockStorage.getCharacters(novelId) as CharacterRow[];
  return db.select<CharacterRow>('SELECT * FROM characters WHERE novel_id = ?', [novelId]);
}

async function ownerRow(id: string, novelId: Id): Promise<CharacterRow | undefined> {
  const db = await getDb();
  if (!db) return (mockStorage.getCharacters(novelId) as CharacterRow[]).find((character) => String(character.id) === id);
  return (await db.select<CharacterRow>('SELECT * FROM characters WHERE id = $1', [id]))[0];
}

export interface RelationTarget {
  /** The node id of the owner. */
  owner: string;
  /** The character whose sheet is open: its relations are the working profile's. */
  currentId: Id;
  novelId: Id;
  /** Replaces the sheet's working relations. */
  changeWorking(change: (list: Relation[]) => Relation[]): void;
}

/**
 * Changes the owner's relations: the sheet's profile for the current
 * character, the stored row at once for any other. False when the owner
 * row does not exist (nothing is stored then).
 */
export async function changeOwnerRelations(target: RelationTarget, change: (list: Relation[]) => Relation[]): Promise<boolean> {
  const { id } = ownerOf(target.owner);
  const row = await ownerRow(id, target.novelId);
  if (!row) return false;
  if (id === String(target.currentId)) {
    target.changeWorking(change);
    return true;
  }
  const parsed = safeParse<unknown>(row.metadata, {});
  const metadata = parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : {};
  const text = JSON.stringify({ ...metadata, relationships: change(relationsIn(metadata)) });
  const db = await getDb();
  if (!db) mockStorage.updateCharacter(id, { metadata: text });
  else await db.execute('UPDATE characters SET metadata = $1 WHERE id = $2', [text, row.id]);
  return true;
}
