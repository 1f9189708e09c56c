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

/**
 * Top-left corners of the nodes laid out in layers. Every node counts as the
 * same box; the corner is the computed centre minus half the box.
 */
export function layeredLayout(
  nodeIds: readonly string[],
  edges: ReadonlyArray<{ source: string; target: string }>,
  options: LayeredLayoutOptions,
): Map<string, Point> {
  const graph = new dagre.graphlib.Graph({ multigraph: true });
  graph.setGraph({ rankdir: options.direction, ranksep: options.rankSep, nodesep: options.nodeSep, align: options.align });
  graph.setDefaultEdgeLabel(() => ({}));
  const known = new Set(nodeIds);
  for (const id of nodeIds) graph.setNode(id, { width: options.nodeWidth, height: options.nodeHeight });
  edges.forEach((edge, index) => {
    if (known.has(edge.source) && known.has(edge.target)) graph.setEdge(edge.source, edge.target, {}, String(index));
  });
  dagre.layout(graph);
  const placed = new Map<string, Point>();
  for (const id of nodeIds) {
    const { x, y } = graph.node(id);
    placed.set(id, { x: x - options.nodeWidth / 2, y: y - options.nodeHeight / 2 });
  }
  return placed;
}
