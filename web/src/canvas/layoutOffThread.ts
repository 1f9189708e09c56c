import { connectedParts, layOutPart, packParts, type Ends, type LayeredLayoutOptions, type LayoutPart, type Point } from './layout';

export interface LayoutRequest {
  id: number;
  parts: readonly LayoutPart[];
  options: LayeredLayoutOptions;
}

interface LayoutAnswer {
  id: number;
  placed: [string, Point][][];
}

type Placed = ReadonlyMap<string, Point>;

interface Waiting {
  request: LayoutRequest;
  resolve(placed: Placed[]): void;
}

// Started on first use; null once it could not start or failed, after which
// layouts run on the calling thread. Ended once it has had nothing to do for
// IDLE_MS: its heap keeps what the last layout built until it is ended.
let worker: Worker | null | undefined;
const waiting = new Map<number, Waiting>();
let lastId = 0;
const IDLE_MS = 5000;
let idleTimer: ReturnType<typeof setTimeout> | undefined;

// The layouts of the parts laid out lately, by what they were computed from:
// a graph opened again, or loaded again after a change to one part, takes
// the other parts from here instead of waiting seconds for the same answer.
const PARTS_KEPT = 2000;
const laidOut = new Map<string, Placed>();

function keep(key: string, placed: Placed): void {
  laidOut.delete(key);
  laidOut.set(key, placed);
  for (const oldest of laidOut.keys()) {
    if (laidOut.size <= PARTS_KEPT) break;
    laidOut.delete(oldest);
  }
}

function endWhenIdle(): void {
  clearTimeout(idleTimer);
  idleTimer = setTimeout(() => {
    if (waiting.size > 0 || !worker) return;
    worker.terminate();
    worker = undefined;
  }, IDLE_MS);
}

const layOutHere = ({ parts, options }: LayoutRequest): Placed[] => parts.map((part) => layOutPart(part, options));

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
      held?.resolve(data.placed.map((part) => new Map(part)));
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

function layOutParts(request: LayoutRequest): Promise<Placed[]> {
  if (request.parts.length === 0) return Promise.resolve([]);
  const running = startWorker();
  if (!running) return Promise.resolve(layOutHere(request));
  clearTimeout(idleTimer);
  return new Promise((resolve) => {
    waiting.set(request.id, { request, resolve });
    running.postMessage(request);
  });
}

/**
 * `layeredLayout` with its parts laid out in a worker, so the page keeps
 * answering while a large graph is laid out (on the calling thread where no
 * worker runs); parts laid out lately and single nodes are not sent.
 */
export async function layOutOffThread(nodeIds: readonly string[], edges: readonly Ends[], options: LayeredLayoutOptions): Promise<Map<string, Point>> {
  // Only the ends travel: the edges may carry data the worker cannot take.
  const parts = connectedParts(
    nodeIds,
    edges.map(({ source, target }) => ({ source, target })),
  );
  const keys = parts.map((part) => JSON.stringify([options, part.nodeIds, part.edges.map((edge) => [edge.source, edge.target])]));
  const placed = parts.map((part, index) => laidOut.get(keys[index]) ?? (part.nodeIds.length === 1 ? layOutPart(part, options) : undefined));
  const missing = placed.flatMap((held, index) => (held ? [] : [index]));
  const answers = await layOutParts({ id: ++lastId, parts: missing.map((index) => parts[index]), options });
  missing.forEach((index, at) => (placed[index] = answers[at]));
  parts.forEach((_part, index) => keep(keys[index], placed[index]!));
  return packParts(placed as Placed[], options);
}
