import { EdgeLabelRenderer, Position, useStore, type InternalNode, type ReactFlowState } from '@xyflow/react';
import { memo, useCallback, useId, useMemo, type CSSProperties, type ReactNode } from 'react';

/** Where a link leaves its source node and where it enters its target, in flow coordinates. */
export interface LinkEnds {
  sourceX: number;
  sourceY: number;
  targetX: number;
  targetY: number;
  sourcePosition: Position;
  targetPosition: Position;
}

export interface LayerLink {
  id: string;
  source: string;
  target: string;
  /** Drawn nearly transparent, as a link outside the focus. */
  faded?: boolean;
}

/** A link's path (svg `d`) and the middle point where its label goes, as the flow's path helpers return them. */
export type Route = (ends: LinkEnds) => readonly [path: string, labelX: number, labelY: number, ...rest: number[]];

type HandleBox = NonNullable<NonNullable<InternalNode['internals']['handleBounds']>['source']>[number];

/** The middle of the handle's side that faces away from its node. */
function handlePoint(node: InternalNode, handle: HandleBox): { x: number; y: number } {
  const x = node.internals.positionAbsolute.x + handle.x;
  const y = node.internals.positionAbsolute.y + handle.y;
  switch (handle.position) {
    case Position.Top:
      return { x: x + handle.width / 2, y };
    case Position.Right:
      return { x: x + handle.width, y: y + handle.height / 2 };
    case Position.Bottom:
      return { x: x + handle.width / 2, y: y + handle.height };
    case Position.Left:
      return { x, y: y + handle.height / 2 };
  }
}

/**
 * The ends of a link from the first source handle of one node to the first
 * target handle of the other; null while either node is missing, hidden, not
 * yet measured or without such a handle (a link is not drawn to nothing).
 */
export function linkEnds(source: InternalNode | undefined, target: InternalNode | undefined): LinkEnds | null {
  if (!source || !target || source.hidden || target.hidden) return null;
  if (!source.measured.width || !target.measured.width) return null;
  const from = source.internals.handleBounds?.source?.[0];
  const to = target.internals.handleBounds?.target?.[0];
  if (!from || !to) return null;
  const start = handlePoint(source, from);
  const end = handlePoint(target, to);
  return { sourceX: start.x, sourceY: start.y, targetX: end.x, targetY: end.y, sourcePosition: from.position, targetPosition: to.position };
}

// Room around the ends for what a drawn link adds: the steps of a stepped
// path, arrowheads and stroke width.
const MARGIN = 60;

/** The box holding every end, widened by the margin; null without ends. */
export function linkBounds(ends: Iterable<LinkEnds>): { x: number; y: number; width: number; height: number } | null {
  let [left, top, right, bottom] = [Infinity, Infinity, -Infinity, -Infinity];
  for (const end of ends) {
    left = Math.min(left, end.sourceX, end.targetX);
    top = Math.min(top, end.sourceY, end.targetY);
    right = Math.max(right, end.sourceX, end.targetX);
    bottom = Math.max(bottom, end.sourceY, end.targetY);
  }
  if (left === Infinity) return null;
  return { x: left - MARGIN, y: top - MARGIN, width: right - left + 2 * MARGIN, height: bottom - top + 2 * MARGIN };
}

const FADED = 0.05;

/**
 * The zoom from which a large canvas draws its links' labels: further out
 * they cannot be read or clicked, and hundreds of them make the first
 * picture and every frame take seconds.
 */
export const LABEL_ZOOM = 0.4;

/** Whether the view is zoomed in far enough to show labels. */
export const useLabelZoom = (): boolean => useStore((state: ReactFlowState) => state.transform[2] >= LABEL_ZOOM);

interface LineProps<L> {
  link: L;
  path: string;
  line: (link: L, path: string) => ReactNode;
}

// Compared by value, so moving one node redraws only the links that touch it.
const DrawnLine = memo(function DrawnLine<L extends LayerLink>({ link, path, line }: LineProps<L>) {
  return (
    <g className="canvas-link" style={{ opacity: link.faded ? FADED : 1 }}>
      {line(link, path)}
    </g>
  );
}) as <L extends LayerLink>(props: LineProps<L>) => ReactNode;

interface LabelProps<L> {
  link: L;
  x: number;
  y: number;
  label: (link: L, style: CSSProperties) => ReactNode;
}

const DrawnLabel = memo(function DrawnLabel<L extends LayerLink>({ link, x, y, label }: LabelProps<L>) {
  return <>{label(link, { transform: `translate(-50%, -50%) translate(${x}px, ${y}px)`, opacity: link.faded ? FADED : 1 })}</>;
}) as <L extends LayerLink>(props: LabelProps<L>) => ReactNode;

// The part of the flow near the view, in whole cells of CELL screen pixels at
// the zoom rounded down to a power of two, one cell more on every side: it
// changes only when a pan or zoom carries the view into another cell, not on
// every pointer step.
const CELL = 256;

/** The flow area near the pane's view as "left,top,right,bottom" in flow units; empty before the pane has a size. */
export function nearView([x, y, zoom]: readonly [number, number, number], width: number, height: number): string {
  if (!width || !height || !zoom) return '';
  const cell = CELL / 2 ** Math.floor(Math.log2(zoom));
  const left = (Math.floor(-x / zoom / cell) - 1) * cell;
  const top = (Math.floor(-y / zoom / cell) - 1) * cell;
  const right = (Math.ceil((width - x) / zoom / cell) + 1) * cell;
  const bottom = (Math.ceil((height - y) / zoom / cell) + 1) * cell;
  return `${left},${top},${right},${bottom}`;
}

const selectNearView = (state: ReactFlowState) => nearView(state.transform, state.width, state.height);
const noArea = () => '';

/** Whether the point lies inside an area written by nearView. */
function inArea(area: string, x: number, y: number): boolean {
  if (area === '') return false;
  const [left, top, right, bottom] = area.split(',').map(Number);
  return x >= left && x <= right && y >= top && y <= bottom;
}

const sameNodes = (a: readonly (InternalNode | undefined)[], b: readonly (InternalNode | undefined)[]) =>
  a.length === b.length && a.every((node, index) => node === b[index]);

export interface LinkLayerProps<L extends LayerLink> {
  links: readonly L[];
  route: Route;
  /** The link's line: svg elements drawing the path, put into the layer's one svg. */
  line: (link: L, path: string) => ReactNode;
  /**
   * The link's label: an HTML element taking the given style, which centres it
   * on the path's middle and fades it with the line (give it `pointer-events:
   * all` and the `nodrag nopan` classes to take clicks).
   */
  label?: (link: L, style: CSSProperties) => ReactNode;
  /** Shared svg definitions, such as arrowhead markers. */
  defs?: ReactNode;
  /**
   * Puts only the labels whose middle lies in or near the view into the
   * page, so a large graph does not lay out and draw hundreds of labels out
   * of sight; they come as a pan or zoom brings them near.
   */
  labelsNearView?: boolean;
}

/**
 * Draws every link of a canvas into one svg sized to the links, below the
 * nodes, and their labels beside it. Rendered inside the flow instead of
 * handing the links to it as edges: the flow gives each edge an svg of its
 * own, and the web view keeps drawing memory for each of them about the size
 * of what it draws, which for hundreds of long links runs to gigabytes.
 */
export function LinkLayer<L extends LayerLink>({ links, route, line, label, defs, labelsNearView = false }: LinkLayerProps<L>) {
  const ids = useMemo(() => [...new Set(links.flatMap((link) => [link.source, link.target]))], [links]);
  // The store replaces a node's internal record whenever it moves, is measured
  // or changes, so the same records mean the same ends; pan and zoom do not
  // touch them.
  const nodes = useStore(
    useCallback((state: ReactFlowState) => ids.map((id) => state.nodeLookup.get(id)), [ids]),
    sameNodes,
  );
  const drawn = useMemo(() => {
    const byId = new Map(ids.map((id, index) => [id, nodes[index]]));
    return links.flatMap((link) => {
      const ends = linkEnds(byId.get(link.source), byId.get(link.target));
      if (!ends) return [];
      const [path, x, y] = route(ends);
      return [{ link, ends, path, x, y }];
    });
  }, [ids, nodes, links, route]);
  const area = useStore(labelsNearView ? selectNearView : noArea);
  const labelled = useMemo(
    () => (labelsNearView ? drawn.filter(({ x, y }) => inArea(area, x, y)) : drawn),
    [drawn, labelsNearView, area],
  );
  const box = linkBounds(drawn.map(({ ends }) => ends));
  return (
    <EdgeLabelRenderer>
      {box ? (
        <svg
          className="canvas-links"
          style={{ left: box.x, top: box.y }}
          width={box.width}
          height={box.height}
          viewBox={`${box.x} ${box.y} ${box.width} ${box.height}`}
          aria-hidden
        >
          {defs ? <defs>{defs}</defs> : null}
          {drawn.map(({ link, path }) => (
            <DrawnLine key={link.id} link={link} path={path} line={line} />
          ))}
        </svg>
      ) : null}
      {label ? labelled.map(({ link, x, y }) => <DrawnLabel key={link.id} link={link} x={x} y={y} label={label} />) : null}
    </EdgeLabelRenderer>
  );
}

/** A document-wide id for an svg definition, usable inside `url(#…)`. */
export function useSvgId(): string {
  return `link-${useId().replace(/[^\w-]/g, '')}`;
}

/** A closed arrowhead for `markerEnd`, scaled with the stroke like the flow's own edge markers. */
export function ClosedArrow({ id, color }: { id: string; color: string }) {
  return (
    <marker id={id} markerWidth="12.5" markerHeight="12.5" viewBox="-10 -10 20 20" markerUnits="strokeWidth" orient="auto-start-reverse" refX="0" refY="0">
      <polyline style={{ stroke: color, fill: color, strokeWidth: 1 }} strokeLinecap="round" strokeLinejoin="round" points="-5,-4 0,0 -5,4 -5,-4" />
    </marker>
  );
}
