import { applyNodeChanges, type Node, type NodeChange } from '@xyflow/react';
import { useCallback, useState } from 'react';

/**
 * Nodes the canvas may move and measure, taken afresh from `built` whenever
 * that changes. The swap happens during render, not in an effect, so a
 * controlled field inside a node never renders its old value in between
 * (which would move the caret); sizes already measured are kept, so the
 * canvas does not hide and measure every node again.
 */
export function useCanvasNodes<N extends Node>(built: N[]) {
  const [nodes, setNodes] = useState<N[]>(built);
  const [source, setSource] = useState(built);
  if (source !== built) {
    setSource(built);
    const previous = new Map(nodes.map((node) => [node.id, node]));
    setNodes(
      built.map((node) => {
        const before = previous.get(node.id);
        return before ? { ...node, measured: before.measured, selected: before.selected } : node;
      }),
    );
  }
  const onNodesChange = useCallback((changes: NodeChange<N>[]) => setNodes((current) => applyNodeChanges(changes, current)), []);
  return { nodes, onNodesChange };
}
