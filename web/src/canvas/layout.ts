import dagre from '@dagrejs/dagre';

export interface LayeredLayoutOptions {
  /** 'TB' ranks run top to bottom, 'LR' left to right. */
  direction: 'TB' | 'LR';
  rankSep: number;
  nodeSep: number;
  nodeWidth: number;
  nodeHeight: number;
  /** Which corner the nodes of a rank lean to; dagre balances them when absent. */
  align?: 'UL' | 'UR' | 'DL' | 'DR';
}

export interface Point {
  x: number;
  y: number;
}

export interface Ends {
  source: string;
  target: string;
}

/** A connected part of a graph: its nodes in the graph's order and the edges among them. */
export interface LayoutPart {
  nodeIds: string[];
  edges: Ends[];
}

/**
 * The graph's connected parts, in the order of their first node; edges to
 * unknown nodes are left out.
 */
export function connectedParts(nodeIds: readonly string[], edges: readonly Ends[]): LayoutPart[] {
  const root = new Map(nodeIds.map((id) => [id, id]));
  const find = (id: string): string => {
    let at = id;
    while (root.get(at) !== at) at = root.get(at)!;
    root.set(id, at);
    return at;
  };
  const known = edges.filter((edge) => root.has(edge.source) && root.has(edge.target));
  for (const { source, target } of known) root.set(find(source), find(target));
  const parts = new Map<string, LayoutPart>();
  for (const id of nodeIds) {
    const top = find(id);
    const part = parts.get(top) ?? { nodeIds: [], edges: [] };
    part.nodeIds.push(id);
    parts.set(top, part);
  }
  for (const edge of known) parts.get(find(edge.source))!.edges.push(edge);
  return [...parts.values()];
}

/**
 * Top-left corners of one part's nodes laid out in layers. Every node
 * counts as the same box; the corner is the computed centre minus half the
 * box. A single node needs no layout.
 */
export function layOutPart({ nodeIds, edges }: LayoutPart, options: LayeredLayoutOptions): Map<string, Point> {
  if (nodeIds.length === 1) return new Map([[nodeIds[0], { x: 0, y: 0 }]]);
  const graph = new dagre.graphlib.Graph({ multigraph: true });
  graph.setGraph({ rankdir: options.direction, ranksep: options.rankSep, nodesep: options.nodeSep, align: options.align });
  graph.setDefaultEdgeLabel(() => ({}));
  for (const id of nodeIds) graph.setNode(id, { width: options.nodeWidth, height: options.nodeHeight });
  edges.forEach((edge, index) => graph.setEdge(edge.source, edge.target, {}, String(index)));
  dagre.layout(graph);
  const placed = new Map<string, Point>();
  for (const id of nodeIds) {
    const { x, y } = graph.node(id);
    placed.set(id, { x: x - options.nodeWidth / 2, y: y - options.nodeHeight / 2 });
  }
  return placed;
}

/**
 * The parts side by side across the ranks (left to right when ranks run top
 * to bottom, top to bottom when they run left to right), in order, a node
 * gap apart, their first ranks level.
 */
export function packParts(parts: ReadonlyArray<ReadonlyMap<string, Point>>, options: LayeredLayoutOptions): Map<string, Point> {
  const across = options.direction === 'TB' ? 'x' : 'y';
  const along = across === 'x' ? 'y' : 'x';
  const breadth = across === 'x' ? options.nodeWidth : options.nodeHeight;
  const packed = new Map<string, Point>();
  let next = 0;
  for (const part of parts) {
    const points = [...part.values()];
    const low = Math.min(...points.map((point) => point[across]));
    const high = Math.max(...points.map((point) => point[across]));
    const first = Math.min(...points.map((point) => point[along]));
    for (const [id, point] of part) {
      const moved = { [across]: point[across] - low + next, [along]: point[along] - first } as Record<'x' | 'y', number>;
      packed.set(id, { x: moved.x, y: moved.y });
    }
    next += high - low + breadth + options.nodeSep;
  }
  return packed;
}

/**
 * Top-left corners of the nodes laid out in layers: each connected part
 * alone, the parts then set side by side (so a part's layout can be kept and
 * taken again while that part does not change).
 */
export function layeredLayout(nodeIds: readonly string[], edges: readonly Ends[], options: LayeredLayoutOptions): Map<string, Point> {
  return packParts(
    connectedParts(nodeIds, edges).map((part) => layOutPart(part, options)),
    options,
  );
}
