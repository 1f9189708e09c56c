import {
  Background,
  BackgroundVariant,
  MiniMap,
  ReactFlow,
  ReactFlowProvider,
  useReactFlow,
  type Edge,
  type Node,
  type ReactFlowProps,
} from '@xyflow/react';
import { Maximize2, Minimize2, Scan, ZoomIn, ZoomOut, type LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import '@xyflow/react/dist/style.css';
import './canvas.css';

export const MIN_ZOOM = 0.1;
export const MAX_ZOOM = 2;

export interface CanvasTool {
  label: string;
  icon: LucideIcon;
  run(): void;
  disabled?: boolean;
}

interface ZoomControlsProps {
  /** Tools shown before the zoom buttons. */
  before?: readonly CanvasTool[];
  /** Tools shown after them. */
  after?: readonly CanvasTool[];
  fullscreen: { active: boolean; toggle(): void; enterLabel: string; leaveLabel: string };
  className?: string;
  /** "Ajustar Vista" for a canvas with its own padding; fits every node with the flow's default without it. */
  fit?: () => void;
}

function ToolButton({ tool }: { tool: CanvasTool }) {
  const Icon = tool.icon;
  return (
    <button type="button" className="canvas-tool" title={tool.label} aria-label={tool.label} onClick={tool.run} disabled={tool.disabled}>
      <Icon size={16} aria-hidden />
    </button>
  );
}

/** The tool bar every canvas shares: its own tools around zoom in, zoom out, fit and full screen. */
export function ZoomControls({ before = [], after = [], fullscreen, className = '', fit }: ZoomControlsProps) {
  const flow = useReactFlow();
  const tools: CanvasTool[] = [
    ...before,
    { label: 'Acercar', icon: ZoomIn, run: () => void flow.zoomIn() },
    { label: 'Alejar', icon: ZoomOut, run: () => void flow.zoomOut() },
    { label: 'Ajustar Vista', icon: Scan, run: fit ?? (() => void flow.fitView()) },
    ...after,
    {
      label: fullscreen.active ? fullscreen.leaveLabel : fullscreen.enterLabel,
      // Arrows rather than corners, so the button does not look like "Ajustar Vista".
      icon: fullscreen.active ? Minimize2 : Maximize2,
      run: fullscreen.toggle,
    },
  ];
  return (
    <div className={`canvas-tools ${className}`} role="toolbar">
      {tools.map((tool) => (
        <ToolButton key={tool.label} tool={tool} />
      ))}
    </div>
  );
}

interface CanvasFrameProps<N extends Node, E extends Edge = Edge> extends ReactFlowProps<N, E> {
  /** Colour of each node on the mini-map; no mini-map without it. */
  miniMapColor?: (node: N) => string;
  /** Drawn inside the flow (tool bars, counters), where useReactFlow works. */
  overlay?: ReactNode;
  /** Spacing of the background's dots in px. */
  gridGap?: number;
}

/**
 * The canvas every graph shares: dotted background, zoom limits, fitted on
 * first display, optional mini-map at the top right.
 */
export function CanvasFrame<N extends Node, E extends Edge = Edge>({ miniMapColor, overlay, gridGap = 20, children, ...flow }: CanvasFrameProps<N, E>) {
  return (
    <ReactFlow<N, E> minZoom={MIN_ZOOM} maxZoom={MAX_ZOOM} fitView proOptions={{ hideAttribution: true }} colorMode="dark" {...flow}>
      <Background variant={BackgroundVariant.Dots} gap={gridGap} size={1} color="#1f2229" />
      {miniMapColor ? (
        <MiniMap<N> position="top-right" nodeColor={miniMapColor} maskColor="rgba(0, 0, 0, 0.7)" pannable zoomable />
      ) : null}
      {overlay}
      {children}
    </ReactFlow>
  );
}

export { ReactFlowProvider as CanvasProvider };
