import { Position, type HandleType, type NodeHandle } from '@xyflow/react';

// The flow's handle, as its style sheet draws it: a 6 px square (border
// included) centred on the middle of its side of the node.
const HANDLE = 6;

/** A handle's box inside a node of the given size, where the flow's style sheet puts it. */
export function sideHandle(type: HandleType, position: Position, width: number, height: number): NodeHandle {
  const half = HANDLE / 2;
  const centre = {
    [Position.Top]: { x: width / 2, y: 0 },
    [Position.Bottom]: { x: width / 2, y: height },
    [Position.Left]: { x: 0, y: height / 2 },
    [Position.Right]: { x: width, y: height / 2 },
  }[position];
  return { type, position, x: centre.x - half, y: centre.y - half, width: HANDLE, height: HANDLE };
}

export interface FixedBox {
  measured: { width: number; height: number };
  handles: NodeHandle[];
}

/**
 * The size and handles of a node whose style gives it exactly this size,
 * to spread into the node. The canvas then shows, places and links it at
 * once, without measuring it in the page first, and may leave nodes out of
 * view unmounted.
 */
export function fixedBox(width: number, height: number, sides: ReadonlyArray<readonly [HandleType, Position]>): FixedBox {
  return {
    measured: { width, height },
    handles: sides.map(([type, position]) => sideHandle(type, position, width, height)),
  };
}
