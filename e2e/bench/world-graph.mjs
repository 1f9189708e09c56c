// Benchmark (not a test: nothing passes or fails): the world connection
// graph with 1,000 entities (and 600 links) in the real window, against a
// baseline in the same page: 1,000 plain absolutely positioned divs of the
// same size, text and place, at the graph's zoom, moved by a transform.
// Rounds interleave graph and baseline. Measured for each:
//   first render — page clock from the click (graph) until every link is
//     drawn and the nodes in the page are shown, layout forced (the graph
//     puts only the nodes in view into the page), or from the start of
//     building (baseline) to the frame after every node is in the document;
//   pan — the pointer dragged across the canvas with the middle button for
//     two seconds; per step, the time from the pointer event to the end of
//     the frame that shows it, and the frame intervals meanwhile.
//
// At the end, the web process's resident and peak memory (graph and baseline
// share it).
//
// Env: QM_APP (app binary), QM_BENCH_ROUNDS (default 3).
import { loadavg } from 'node:os';
import { Button } from 'selenium-webdriver';
import { launchApp } from '../lib/app.mjs';
import { webProcessMemory } from './web-memory.mjs';

const ROUNDS = Number(process.env.QM_BENCH_ROUNDS ?? 3);
const DB = 'sqlite:quillmere.db';
const COUNT = 1000;
const LINKS = 600;

async function execute(app, query, values = []) {
  const answer = await app.invoke('plugin:sql|execute', { db: DB, query, values });
  if (!answer.ok) throw new Error(`${query}: ${answer.error}`);
}

// Six kinds, about a sixth each; links join entity i to entity i + 7 of the next kind.
const KINDS = [
  ['characters', 'name', 'char'],
  ['locations', 'name', 'loc'],
  ['factions', 'name', 'fac'],
  ['magic_systems', 'name', 'magic'],
  ['timeline_events', 'title', 'time'],
  ['items', 'name', 'item'],
];

async function seed(app) {
  const per = Math.ceil(COUNT / KINDS.length);
  await execute(app, "INSERT INTO novels (id, title) VALUES (1, 'Atlas')");
  let left = COUNT;
  for (const [table, column] of KINDS) {
    const count = Math.min(per, left);
    left -= count;
    await execute(
      app,
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${count})
       INSERT INTO ${table} (id, novel_id, ${column}) SELECT i, 1, '${table} ' || i FROM n`,
    );
  }
  await execute(
    app,
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${LINKS})
     INSERT INTO world_relationships (id, novel_id, source, target, label)
     SELECT 'bench-' || i, 1,
            (CASE i % 6 ${KINDS.map(([, , prefix], k) => `WHEN ${k} THEN '${prefix}-'`).join(' ')} END) || (i % ${per - 10} + 1),
            (CASE (i + 1) % 6 ${KINDS.map(([, , prefix], k) => `WHEN ${k} THEN '${prefix}-'`).join(' ')} END) || ((i + 7) % ${per - 10} + 1),
            'Vínculo ' || i FROM n`,
  );
}

// Clicks the element and notes the time until `css` matches `count`
// elements for every check and every node in the page is shown (not hidden
// for measuring), layout forced, checked after every change of the page;
// read with OPENED (a large map under load can take longer than one script
// may run). The map puts only the nodes in view into the page, so no count
// of nodes tells that it is done.
const OPEN = `
  const [element, checks] = arguments;
  const open = { start: performance.now(), end: null };
  window.__open = open;
  const drawn = () =>
    checks.every(([css, count]) => document.querySelectorAll(css).length >= count) &&
    [...document.querySelectorAll('.react-flow__node')].every((node) => node.style.visibility !== 'hidden');
  const check = () => {
    if (open.end !== null || !drawn()) return;
    observer.disconnect();
    document.body.getBoundingClientRect();
    open.end = performance.now();
  };
  const observer = new MutationObserver(() => setTimeout(check, 0));
  observer.observe(document.body, { childList: true, subtree: true, attributes: true, characterData: true });
  element.click();`;
const OPENED = 'const open = window.__open; return open.end === null ? null : open.end - open.start;';

async function timeOpening(app, element, checks) {
  await app.run(OPEN, element, checks);
  return app.driver.wait(() => app.run(OPENED), 120_000, 'the map drawn');
}

// The baseline: the graph's nodes as plain divs at the same places, inside
// a box the size of the canvas, scaled like the graph's viewport; a middle
// drag moves it with a transform. Resolves with its first-render time.
const BUILD_BASELINE = `
  const [count, viewport] = arguments;
  const canvas = document.querySelector('.wg-canvas');
  const box = canvas.getBoundingClientRect();
  const start = performance.now();
  const frame = document.createElement('div');
  frame.id = 'bench-baseline';
  frame.style.cssText = 'position:fixed;overflow:hidden;z-index:100;background:#0b0c0f;left:' + box.left + 'px;top:' + box.top + 'px;width:' + box.width + 'px;height:' + box.height + 'px';
  const layer = document.createElement('div');
  let [x, y, zoom] = viewport;
  layer.style.cssText = 'position:absolute;left:0;top:0;transform-origin:0 0';
  const place = () => (layer.style.transform = 'translate(' + x + 'px,' + y + 'px) scale(' + zoom + ')');
  place();
  for (let i = 0; i < count; i++) {
    const node = document.createElement('div');
    node.className = 'bench-node';
    node.style.cssText = 'position:absolute;display:flex;align-items:center;gap:10px;box-sizing:border-box;width:220px;height:80px;padding:0 14px;border:2px solid #10b981;border-radius:14px;background:#14161c;color:#e2e8f0;left:0;top:' + i * 130 + 'px';
    node.innerHTML = '<span style="width:38px;height:38px;border-radius:10px;background:#10b98126"></span><span><strong>Entidad ' + i + '</strong><br><span>Personaje</span></span>';
    layer.append(node);
  }
  frame.append(layer);
  let from = null;
  frame.addEventListener('mousedown', (event) => { from = [event.clientX - x, event.clientY - y]; event.preventDefault(); });
  window.addEventListener('mousemove', (event) => { if (from) { x = event.clientX - from[0]; y = event.clientY - from[1]; place(); } });
  window.addEventListener('mouseup', () => (from = null));
  document.body.append(frame);
  return new Promise((resolve) => {
    document.body.getBoundingClientRect();
    requestAnimationFrame(() => resolve(performance.now() - start));
  });`;

// Per pointer step: from the event's time stamp to the end of the next
// frame (a message posted from requestAnimationFrame runs after its paint).
const RECORD = `
  const record = { steps: [], frames: [], live: true };
  window.__bench = record;
  let last = performance.now();
  const tick = (now) => {
    record.frames.push(now - last);
    last = now;
    if (record.live) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  const channel = new MessageChannel();
  const waiting = [];
  channel.port1.onmessage = () => {
    const end = performance.now();
    for (const stamp of waiting.splice(0)) record.steps.push(end - stamp);
  };
  record.listener = (event) => {
    if (waiting.length === 0) requestAnimationFrame(() => channel.port2.postMessage(0));
    waiting.push(event.timeStamp);
  };
  window.addEventListener('mousemove', record.listener, true);`;
const STOP = `
  const record = window.__bench;
  record.live = false;
  window.removeEventListener('mousemove', record.listener, true);
  return { steps: record.steps, frames: record.frames.slice(1) };`;

// Null when nothing was measured (no frame ended within the drag).
const percentile = (values, p) =>
  values.length === 0 ? null : [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
const median = (values) => percentile(values, 0.5);
const round1 = (value) => (value === null ? null : Math.round(value * 10) / 10);

async function pan(app, css) {
  const surface = await app.driver.findElement({ css });
  await app.run(RECORD);
  await app.driver
    .actions()
    .move({ origin: surface, x: 100, y: 50 })
    .press(Button.MIDDLE)
    .move({ origin: 'pointer', x: -300, y: -200, duration: 1000 })
    .move({ origin: 'pointer', x: 300, y: 200, duration: 1000 })
    .release(Button.MIDDLE)
    .perform();
  await app.run('return new Promise((done) => setTimeout(done, 100))');
  return app.run(STOP);
}

const app = await launchApp();
try {
  await app.driver.manage().window().setRect({ x: 0, y: 0, width: 1280, height: 800 });
  await app.waitForText('[data-testid=dashboard]', 'Bienvenido', { timeout: 30_000 });
  await seed(app);
  const loadBefore = loadavg()[0];
  const results = { graph: { opens: [], steps: [], frames: [] }, baseline: { opens: [], steps: [], frames: [] } };

  for (let round = 0; round < ROUNDS; round++) {
    await app.driver.get('quillmere://localhost/worldbuilding');
    const world = await app.driver.wait(async () => (await app.driver.findElements({ css: '[data-testid=world-card]' }))[0], 30_000);
    await world.click();
    const module = await app.driver.wait(async () => (await app.driver.findElements({ css: '[data-testid=module-map]' }))[0], 30_000);
    // The hub has read the world's lists once the connectivity panel lists its book.
    await app.waitForText('[data-testid=connectivity]', 'Atlas', { timeout: 30_000 });
    await app.run('return new Promise((done) => setTimeout(done, 500))');
    results.graph.opens.push(await timeOpening(app, module, [['[data-testid=world-node]', 1], ['[data-testid=world-line]', LINKS]]));
    console.error(`round ${round + 1}: graph opened in ${Math.round(results.graph.opens.at(-1))} ms; web process MiB`, webProcessMemory(app));
    await app.run('return new Promise((done) => setTimeout(done, 1000))');
    const graphPan = await pan(app, '.wg-canvas .react-flow__pane');
    results.graph.steps.push(...graphPan.steps);
    results.graph.frames.push(...graphPan.frames);

    const viewport = await app.run(`
      const matrix = new DOMMatrix(getComputedStyle(document.querySelector('.react-flow__viewport')).transform);
      return [matrix.e, matrix.f, matrix.a];`);
    results.baseline.opens.push(await app.run(BUILD_BASELINE, COUNT, viewport));
    await app.run('return new Promise((done) => setTimeout(done, 500))');
    const basePan = await pan(app, '#bench-baseline');
    results.baseline.steps.push(...basePan.steps);
    results.baseline.frames.push(...basePan.frames);
    await app.run("document.getElementById('bench-baseline').remove()");
  }

  const rows = Object.entries(results).map(([name, { opens, steps, frames }]) => ({
    canvas: name,
    nodes: COUNT,
    'first render median ms': Math.round(median(opens)),
    'first render max ms': Math.round(Math.max(...opens)),
    'pan steps': steps.length,
    'step median ms': round1(median(steps)),
    'step p95 ms': round1(percentile(steps, 0.95)),
    'frame median ms': round1(median(frames)),
    'frame p95 ms': round1(percentile(frames, 0.95)),
    'frame max ms': round1(percentile(frames, 1)),
  }));
  console.table(rows);
  const [graph, baseline] = rows;
  console.log(
    `ratios graph/baseline: first render ${round1(graph['first render median ms'] / baseline['first render median ms'])}x, ` +
      `step median ${round1(graph['step median ms'] / baseline['step median ms'])}x, step p95 ${round1(graph['step p95 ms'] / baseline['step p95 ms'])}x ` +
      `(rounds ${ROUNDS}; 1-minute load average ${loadBefore.toFixed(1)} before, ${loadavg()[0].toFixed(1)} after)`,
  );
  console.log('web process MiB:', webProcessMemory(app));
} finally {
  await app.close();
}
