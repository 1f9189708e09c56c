import { getDb, type BatchStatement } from '../../store/db';
import { safeParse } from '../../store/json';
import { mockStorage, type Id } from '../../store/mockStorage';
import type { Chapter } from '../chapters';

// What the plot board stores: card positions in the chapter's metadata,
// connections in `plot_edges`, sticky notes in the novel's `plotting_data`.

export const DEFAULT_PLOT_COLOR = '#ec4899';

export interface Point {
  x: number;
  y: number;
}

export interface PlotConnection {
  id: string;
  source: string;
  target: string;
  label: string;
  type: string;
  color: string;
}

export interface PlotNote {
  id: string;
  position: Point;
  content: string;
}

const GRID_COLUMNS = 3;
const GRID_STEP_X = 400;
const GRID_STEP_Y = 350;

/** The default place of the i-th chapter card: three columns. */
export function gridPosition(index: number): Point {
  return { x: (index % GRID_COLUMNS) * GRID_STEP_X, y: GRID_STEP_Y * Math.floor(index / GRID_COLUMNS) };
}

export interface Box extends Point {
  width: number;
  height: number;
}

const overlaps = (a: Box, b: Box) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
const inside = (a: Box, area: Box) => a.x >= area.x && a.y >= area.y && a.x + a.width <= area.x + area.width && a.y + a.height <= area.y + area.height;

/**
 * Where a new box of `size` goes: at `wanted` when that covers no node,
 * otherwise at the nearest place beside one of the nodes (`gap` apart) that
 * covers none, preferring places inside `visible`. The places tried are the
 * wanted point moved past a node's side along either axis or both, which
 * finds the gaps between cards without walking a grid.
 */
export function freeSpot(wanted: Point, size: { width: number; height: number }, nodes: readonly Box[], visible: Box, gap: number): Point {
  const xs = [wanted.x, ...nodes.flatMap((node) => [node.x - size.width - gap, node.x + node.width + gap])];
  const ys = [wanted.y, ...nodes.flatMap((node) => [node.y - size.height - gap, node.y + node.height + gap])];
  const candidates: Array<{ spot: Point; rank: number }> = [];
  const push = (x: number, y: number) => {
    const box = { x, y, ...size };
    const distance = Math.hypot(x - wanted.x, y - wanted.y);
    candidates.push({ spot: { x, y }, rank: inside(box, visible) ? distance : distance + 1e12 });
  };
  for (const x of xs) push(x, wanted.y);
  for (const y of ys.slice(1)) push(wanted.x, y);
  // Corners: each node's side on one axis against every side on the other.
  nodes.forEach((_, index) => {
    for (const x of xs.slice(1 + 2 * index, 3 + 2 * index)) for (const y of ys.slice(1 + 2 * index, 3 + 2 * index)) push(x, y);
  });
  candidates.sort((a, b) => a.rank - b.rank);
  const free = candidates.find(({ spot }) => !nodes.some((node) => overlaps({ ...spot, ...size }, node)));
  return free?.spot ?? wanted;
}

function isPoint(value: unknown): value is Point {
  if (!value || typeof value !== 'object') return false;
  const { x, y } = value as Record<string, unknown>;
  return typeof x === 'number' && Number.isFinite(x) && typeof y === 'number' && Number.isFinite(y);
}

/** The card's stored position, or its grid place when none can be read. */
export function cardPosition(chapter: Pick<Chapter, 'metadata'>, index: number): Point {
  const stored = chapter.metadata?.position;
  return isPoint(stored) ? { x: stored.x, y: stored.y } : gridPosition(index);
}

/** How many of the five tension dots are lit. */
export function litTensionDots(tension: number | null | undefined): number {
  const level = tension ?? 1;
  return Math.max(0, Math.min(5, Math.floor(level / 2)));
}

function toConnection(row: Record<string, unknown>): PlotConnection {
  const data = safeParse<unknown>(row.metadata, {});
  const color = data && typeof data === 'object' ? (data as Record<string, unknown>).color : undefined;
  return {
    id: String(row.id),
    source: String(row.source),
    target: String(row.target),
    label: typeof row.label === 'string' ? row.label : '',
    type: typeof row.type === 'string' && row.type !== '' ? row.type : 'smoothstep',
    color: typeof color === 'string' && color !== '' ? color : DEFAULT_PLOT_COLOR,
  };
}

export async function loadPlotConnections(novelId: Id): Promise<PlotConnection[]> {
  const db = await getDb();
  const rows = db ? await db.select('SELECT * FROM plot_edges WHERE novel_id = $1', [novelId]) : mockStorage.getEdges(novelId);
  return rows.map(toConnection);
}

/** The novel's whole connection list replaces the stored one, all of it or nothing. */
export async function storePlotConnections(novelId: Id, connections: readonly PlotConnection[]): Promise<void> {
  const db = await getDb();
  if (!db) {
    mockStorage.saveEdges(
      novelId,
      connections.map(({ color, ...connection }) => ({ ...connection, novel_id: novelId, metadata: { color } })),
    );
    return;
  }
  const statements: BatchStatement[] = [
    { query: 'DELETE FROM plot_edges WHERE novel_id = $1', values: [novelId] },
    ...connections.map((connection) => ({
      query: 'INSERT INTO plot_edges (id, novel_id, source, target, label, type, metadata) VALUES ($1, $2, $3, $4, $5, $6, $7)',
      values: [
        connection.id,
        novelId,
        connection.source,
        connection.target,
        connection.label,
        connection.type,
        JSON.stringify({ color: connection.color }),
      ],
    })),
  ];
  await db.batch(statements);
}

/** A new connection's id: unique as long as two chapters get one connection per pair of sides. */
export function connectionId(source: string, sourceHandle: string | null, target: string, targetHandle: string | null): string {
  return `plot-${source}${sourceHandle ?? ''}-${target}${targetHandle ?? ''}-${Date.now().toString(36)}`;
}

function toNote(value: unknown): PlotNote | null {
  if (!value || typeof value !== 'object') return null;
  const note = value as Record<string, unknown>;
  const data = note.data && typeof note.data === 'object' ? (note.data as Record<string, unknown>) : {};
  if (typeof note.id !== 'string' || !isPoint(note.position)) return null;
  return { id: note.id, position: note.position, content: typeof data.content === 'string' ? data.content : '' };
}

export function notesOf(plottingData: unknown): PlotNote[] {
  const parsed = safeParse<unknown>(plottingData, {});
  const nodes = parsed && typeof parsed === 'object' ? (parsed as Record<string, unknown>).nodes : undefined;
  return Array.isArray(nodes) ? nodes.map(toNote).filter((note): note is PlotNote => note !== null) : [];
}

export async function loadPlotNotes(novelId: Id): Promise<PlotNote[]> {
  const db = await getDb();
  const row = db
    ? (await db.select('SELECT plotting_data FROM novels WHERE id = $1', [novelId]))[0]
    : mockStorage.getNovels().find((novel) => String(novel.id) === String(novelId));
  return notesOf(row?.plotting_data);
}

export async function storePlotNotes(novelId: Id, notes: readonly PlotNote[]): Promise<void> {
  const plottingData = JSON.stringify({
    nodes: notes.map((note) => ({ id: note.id, position: note.position, data: { content: note.content } })),
  });
  const db = await getDb();
  if (!db) {
    mockStorage.updateNovel(novelId, { plotting_data: plottingData });
    return;
  }
  await db.execute('UPDATE novels SET plotting_data = $1 WHERE id = $2', [plottingData, novelId]);
}

function positionStatement(chapter: Pick<Chapter, 'id' | 'metadata'>, position: Point): BatchStatement {
  return {
    query: 'UPDATE chapters SET metadata = $1, updated_at = CURRENT_TIMESTAMP WHERE id = $2',
    values: [JSON.stringify({ ...chapter.metadata, position }), chapter.id],
  };
}

/** Stores card positions, one row per chapter, in one batch. */
export async function storeCardPositions(placed: ReadonlyArray<{ chapter: Chapter; position: Point }>): Promise<void> {
  if (placed.length === 0) return;
  const db = await getDb();
  if (!db) {
    for (const { chapter, position } of placed) {
      const stored = mockStorage.getChapters(chapter.novel_id).find((row) => String(row.id) === String(chapter.id));
      if (stored) mockStorage.saveChapter({ ...stored, metadata: JSON.stringify({ ...chapter.metadata, position }) });
    }
    return;
  }
  await db.batch(placed.map(({ chapter, position }) => positionStatement(chapter, position)));
}

/** Whether a chapter's cast names the character (ids compared as text: JSON may hold either). */
export function chapterHasCharacter(chapter: Pick<Chapter, 'characters'>, characterId: Id): boolean {
  return chapter.characters.some((id) => String(id) === String(characterId));
}
