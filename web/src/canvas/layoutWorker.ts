// Runs the layered layout away from the page's main thread, which it would
// hold for seconds on a large graph.
import { layeredLayout } from './layout';
import type { LayoutRequest } from './layoutOffThread';

self.onmessage = ({ data }: MessageEvent<LayoutRequest>) => {
  const placed = layeredLayout(data.nodeIds, data.edges, data.options);
  self.postMessage({ id: data.id, placed: [...placed] });
};
