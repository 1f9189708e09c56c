/** What a focus (a node, or a set of highlighted nodes) leaves at full strength. */
export interface FocusView {
  /** Nodes drawn at full strength; null when nothing is focused. */
  nodes: ReadonlySet<string> | null;
  /** Edges drawn at full strength; null when nothing is focused. */
  edges: ReadonlySet<string> | null;
}

export const NO_FOCUS: FocusView = { nodes: null, edges: null };

interface EdgeEnds {
  id: string;
  source: string;
  target: string;
}

/** A focus node, its neighbours and the edges that touch it. */
export function neighbourhoodFocus(focus: string | null, edges: readonly EdgeEnds[]): FocusView {
  if (focus === null) return NO_FOCUS;
  const nodes = new Set([focus]);
  const touching = new Set<string>();
  for (const edge of edges) {
    if (edge.source !== focus && edge.target !== focus) continue;
    touching.add(edge.id);
    nodes.add(edge.source);
    nodes.add(edge.target);
  }
  return { nodes, edges: touching };
}

/** A set of highlighted nodes and the edges running between two of them. */
export function setFocus(highlighted: ReadonlySet<string> | null, edges: readonly EdgeEnds[]): FocusView {
  if (highlighted === null) return NO_FOCUS;
  return {
    nodes: highlighted,
    edges: new Set(edges.filter((edge) => highlighted.has(edge.source) && highlighted.has(edge.target)).map((edge) => edge.id)),
  };
}

export const isDimmed = (shown: ReadonlySet<string> | null, id: string): boolean => shown !== null && !shown.has(id);
