import { layeredLayout, type LayeredLayoutOptions, type Point } from './layout';

interface Ends {
  source: string;
  target: string;
}

export interface LayoutRequest {
  id: number;
  nodeIds: readonly string[];
  edges: readonly Ends[];
  options: LayeredLayoutOptions;
}

interface LayoutAnswer {
  id: number;
  placed: [string, Point][];
}

interface Waiting {
  request: LayoutRequest;
  resolve(placed: Map<string, Point>): void;
}

// Started on first use; null once it could not start or failed, after which
// layouts run on the calling thread. Ended once it has had nothing to do for
// IDLE_MS: its heap keeps what the last layout built until it is ended.
let worker: Worker | null | undefined;
const waiting = new Map<number, Waiting>();
let lastId = 0;
const IDLE_MS = 5000;
let idleTimer: ReturnType<typeof setTimeout> | undefined;

function endWhenIdle(): void {
  clearTimeout(idleTimer);
  idleTimer = setTimeout(() => {
    if (waiting.size > 0 || !worker) return;
    worker.terminate();
    worker = undefined;
  }, IDLE_MS);
}

const layOutHere = ({ nodeIds, edges, options }: LayoutRequest) => layeredLayout(nodeIds, edges, options);

function startWorker(): Worker | null {
  if (worker !== undefined) return worker;
  worker = null;
  if (typeof Worker === 'undefined') return null;
  try {
    const started = new Worker(new URL('./layoutWorker.ts', import.meta.url), { type: 'module' });
    started.onmessage = ({ data }: MessageEvent<LayoutAnswer>) => {
      const held = waiting.get(data.id);
      waiting.delete(data.id);
      if (waiting.size === 0) endWhenIdle();
      held?.resolve(new Map(data.placed));
    };
    started.onerror = (event) => {
      console.error('Layout worker failed, laying out on the page:', event.message);
      started.terminate();
      worker = null;
      const left = [...waiting.values()];
      waiting.clear();
      for (const held of left) held.resolve(layOutHere(held.request));
    };
    worker = started;
  } catch (error) {
    console.error('Layout worker not started:', error);
  }
  return worker;
}

/**
 * `layeredLayout` in a worker, so the page keeps answering while a large
 * graph is laid out; on the calling thread where no worker runs.
 */
export function layOutOffThread(nodeIds: readonly string[], edges: readonly Ends[], options: LayeredLayoutOptions): Promise<Map<string, Point>> {
  // Only the ends travel: the edges may carry data the worker cannot take.
  const request: LayoutRequest = { id: ++lastId, nodeIds, edges: edges.map(({ source, target }) => ({ source, target })), options };
  const running = startWorker();
  if (!running) return Promise.resolve(layOutHere(request));
  clearTimeout(idleTimer);
  return new Promise((resolve) => {
    waiting.set(request.id, { request, resolve });
    running.postMessage(request);
  });
}
