import { Panel, useReactFlow, useStore, useStoreApi, type Node, type ReactFlowState } from '@xyflow/react';
import { useEffect, useMemo, useRef, type PointerEvent as ReactPointerEvent } from 'react';

export const MINI_MAP_SIZE = { width: 200, height: 150 } as const;
const { width: WIDTH, height: HEIGHT } = MINI_MAP_SIZE;
/** Room around the drawing, in mini-map pixels. */
const OFFSET = 5;

interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

function union(a: Rect | null, b: Rect): Rect {
  if (!a) return b;
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return { x, y, width: Math.max(a.x + a.width, b.x + b.width) - x, height: Math.max(a.y + a.height, b.y + b.height) - y };
}

/** The rectangles of the shown, measured nodes as one path per colour, and the box around them. */
export function nodeShapes<N extends Node>(nodes: readonly N[], color: (node: N) => string): { paths: Map<string, string>; bounds: Rect | null } {
  const paths = new Map<string, string>();
  let bounds: Rect | null = null;
  for (const node of nodes) {
    const width = node.measured?.width;
    const height = node.measured?.height;
    if (node.hidden || !width || !height) continue;
    const { x, y } = node.position;
    const fill = color(node);
    paths.set(fill, `${paths.get(fill) ?? ''}M${x},${y}h${width}v${height}h${-width}z`);
    bounds = union(bounds, { x, y, width, height });
  }
  return { paths, bounds };
}

/** The part of the flow the pane shows, in flow units; equal when the viewport and pane size are. */
const selectView = (state: ReactFlowState): Rect => {
  const [x, y, zoom] = state.transform;
  return { x: -x / zoom, y: -y / zoom, width: state.width / zoom, height: state.height / zoom };
};
const sameRect = (a: Rect, b: Rect) => a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;

interface BoardMiniMapProps<N extends Node> {
  color(node: N): string;
  maskColor: string;
}

/**
 * An overview at the top right: each node a rectangle in its colour, the
 * part of the flow outside the view dimmed; dragging on it pans the view and
 * the wheel zooms. The nodes are drawn as one path per colour, built again
 * only when nodes change: a pan redraws just the view's frame, where a
 * drawing per node would have each one take part in every pan step.
 * Nodes are placed by their own position (the board has no nested nodes).
 */
export function BoardMiniMap<N extends Node>({ color, maskColor }: BoardMiniMapProps<N>) {
  const nodes = useStore((state: ReactFlowState) => state.nodes) as N[];
  const view = useStore(selectView, sameRect);
  const flow = useReactFlow();
  const store = useStoreApi();
  const svg = useRef<SVGSVGElement>(null);
  // Colours are asked for when nodes change only, so a new function each render does not rebuild the paths.
  const colorOf = useRef(color);
  colorOf.current = color;
  const { paths, bounds } = useMemo(() => nodeShapes(nodes, (node) => colorOf.current(node)), [nodes]);

  const box = bounds ? union(bounds, view) : view;
  // Flow units per mini-map pixel, the drawing centred in the mini-map.
  const scale = Math.max(box.width / WIDTH, box.height / HEIGHT);
  const offset = OFFSET * scale;
  const x = box.x - (scale * WIDTH - box.width) / 2 - offset;
  const y = box.y - (scale * HEIGHT - box.height) / 2 - offset;
  const width = scale * WIDTH + 2 * offset;
  const height = scale * HEIGHT + 2 * offset;
  const scaleRef = useRef(scale);
  scaleRef.current = scale;

  useEffect(() => {
    const element = svg.current;
    if (!element) return;
    // Not a React handler: a passive wheel listener could not keep the page from scrolling.
    const zoom = (event: WheelEvent) => {
      event.preventDefault();
      const factor = event.deltaMode === 1 ? 0.05 : event.deltaMode ? 1 : 0.002;
      void flow.zoomTo(store.getState().transform[2] * Math.pow(2, -event.deltaY * factor));
    };
    element.addEventListener('wheel', zoom, { passive: false });
    return () => element.removeEventListener('wheel', zoom);
  }, [flow, store]);

  const startPan = (event: ReactPointerEvent<SVGSVGElement>) => {
    if (event.button !== 0) return;
    const element = event.currentTarget;
    element.setPointerCapture(event.pointerId);
    let last = { x: event.clientX, y: event.clientY };
    const move = (moved: PointerEvent) => {
      const [tx, ty, zoom] = store.getState().transform;
      const step = scaleRef.current * zoom;
      void flow.setViewport({ x: tx - (moved.clientX - last.x) * step, y: ty - (moved.clientY - last.y) * step, zoom });
      last = { x: moved.clientX, y: moved.clientY };
    };
    const end = () => {
      element.removeEventListener('pointermove', move);
      element.removeEventListener('pointerup', end);
      element.removeEventListener('pointercancel', end);
    };
    element.addEventListener('pointermove', move);
    element.addEventListener('pointerup', end);
    element.addEventListener('pointercancel', end);
  };

  return (
    <Panel position="top-right" className="react-flow__minimap" data-testid="board-minimap">
      <svg
        ref={svg}
        className="react-flow__minimap-svg"
        width={WIDTH}
        height={HEIGHT}
        viewBox={`${x} ${y} ${width} ${height}`}
        aria-hidden
        onPointerDown={startPan}
      >
        {[...paths].map(([fill, d]) => (
          <path key={fill} d={d} fill={fill} />
        ))}
        <path
          d={`M${x - offset},${y - offset}h${width + 2 * offset}v${height + 2 * offset}h${-width - 2 * offset}z M${view.x},${view.y}h${view.width}v${view.height}h${-view.width}z`}
          fill={maskColor}
          fillRule="evenodd"
          pointerEvents="none"
        />
      </svg>
    </Panel>
  );
}
