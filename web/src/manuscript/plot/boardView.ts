import { getViewportForBounds, type Viewport } from '@xyflow/react';
import { MINI_MAP_SIZE } from './BoardMiniMap';
import type { Box } from './plotData';

type Room = Record<'top' | 'right' | 'bottom' | 'left', number>;

/** The board's controls at its edges, in screen pixels: tool bar at the left, buttons along the top, counters at the bottom. */
const CONTROLS: Room = { top: 64, right: 24, bottom: 48, left: 72 };

/** Where the panels sit from the board's edges (the canvas's panel margin). */
const PANEL_MARGIN = 15;
const GAP = 12;
/** The mini-map's corner at the top right, with a gap. */
const MINI_MAP_CORNER = { width: PANEL_MARGIN + MINI_MAP_SIZE.width + GAP, height: PANEL_MARGIN + MINI_MAP_SIZE.height + GAP } as const;

const px = (room: Room) => ({
  top: `${room.top}px` as const,
  right: `${room.right}px` as const,
  bottom: `${room.bottom}px` as const,
  left: `${room.left}px` as const,
});

/** The box around every given box; null without boxes. */
export function boundsOf(boxes: Iterable<Box>): Box | null {
  let [left, top, right, bottom] = [Infinity, Infinity, -Infinity, -Infinity];
  for (const box of boxes) {
    left = Math.min(left, box.x);
    top = Math.min(top, box.y);
    right = Math.max(right, box.x + box.width);
    bottom = Math.max(bottom, box.y + box.height);
  }
  return left === Infinity ? null : { x: left, y: top, width: right - left, height: bottom - top };
}

/**
 * The view that shows `bounds` whole in a board of `width` × `height`
 * pixels, clear of the controls and the mini-map: the nodes go either below
 * the mini-map or beside it, whichever shows them larger. Nodes too many to
 * fit at the least zoom are shown from their top left corner, where the
 * first chapters lie, rather than from their middle.
 */
export function boardView(bounds: Box, width: number, height: number, minZoom: number, maxZoom: number): Viewport {
  const fit = (room: Room) => {
    const view = getViewportForBounds(bounds, width, height, minZoom, maxZoom, px(room));
    const wide = bounds.width * view.zoom > width - room.left - room.right;
    const tall = bounds.height * view.zoom > height - room.top - room.bottom;
    return {
      zoom: view.zoom,
      x: wide ? room.left - bounds.x * view.zoom : view.x,
      y: tall ? room.top - bounds.y * view.zoom : view.y,
    };
  };
  const below = fit({ ...CONTROLS, top: MINI_MAP_CORNER.height });
  const beside = fit({ ...CONTROLS, right: MINI_MAP_CORNER.width });
  return beside.zoom > below.zoom ? beside : below;
}
