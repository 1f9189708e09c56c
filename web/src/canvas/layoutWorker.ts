// Runs the layered layout away from the page's main thread, which it would
// hold for seconds on a large graph.
import { layOutPart } from './layout';
import type { LayoutRequest } from './layoutOffThread';

self.onmessage = ({ data }: MessageEvent<LayoutRequest>) => {
  self.postMessage({ id: data.id, placed: data.parts.map((part) => [...layOutPart(part, data.options)]) });
};
