// Benchmark (not a test: nothing passes or fails): the plot board with 300
// chapter cards and the relationship graph with 300 related characters in
// the real window, beside their floor: a plain page in a second window of
// the same build holding the same count of absolutely positioned boxes of
// the same size and text, panned by a transform on their container.
//
//  1. First render: from the click that shows the canvas to every node in
//     the page, layout forced (built: the lazy chunk, the load and the
//     layered layout are inside), and on to every node measured and shown
//     (the canvas hides a node until a rendering update has measured it;
//     under Xvfb those come seconds apart, so "shown" tells more about the
//     display than about the canvas). The relationship graph puts only the
//     nodes in view into the page, so it is timed until it shows its node
//     count, the nodes in the page are shown and every link is drawn
//     ("drawn"). The floor builds its boxes from a click and forces layout
//     in the next task.
//  2. Pan: the pointer pressed on the empty canvas and moved one step at a
//     time through WebDriver. The page takes the time at each mousemove and
//     again in the next task, after forcing style and layout: by then the
//     canvas has moved its viewport and re-rendered what follows it (the
//     mini-map), ready to paint. (Paint itself cannot be timed: under Xvfb
//     WebKitGTK runs frame callbacks about once a second.)
//
// The app and the floor take turns, who goes first alternating, so both see
// the same load on the machine. WebKit's page clock counts whole
// milliseconds; medians over many steps are what to read.
//
// After each opening and each canvas the web processes' resident and peak
// memory are shown (the peak counts from the launch, so it covers every
// canvas run before).
//
// Env: QM_APP (app binary), QM_BENCH_ROUNDS (openings per canvas, default 3),
// QM_BENCH_ONLY (run only the canvas whose name starts so), QM_BENCH_PEOPLE
// (characters of the relationship graph, default 300),
// QM_BENCH_STEPS (pan steps per turn, default 40).
import { launchApp } from '../lib/app.mjs';
import { findCss, sql, useFullWindow, waitForDashboard } from '../tests/frame-helpers.mjs';
import { webProcessMemory } from './web-memory.mjs';

const ROUNDS = Number(process.env.QM_BENCH_ROUNDS ?? 3);
const STEPS = Number(process.env.QM_BENCH_STEPS ?? 40);
const COUNT = 300;
const CAST = 12;
const PEOPLE = Number(process.env.QM_BENCH_PEOPLE ?? COUNT);
const ONLY = process.env.QM_BENCH_ONLY;

async function seed(app) {
  const series = `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${COUNT})`;
  await sql(app, "INSERT INTO novels (id, title) VALUES (1, 'Tablero'), (2, 'Red')");
  await sql(app, `${series} INSERT INTO characters (novel_id, name) SELECT 1, 'Reparto ' || i FROM n WHERE i <= ${CAST}`);
  await sql(
    app,
    `${series} INSERT INTO chapters (novel_id, title, summary, order_index, tension_level, arc_name, word_count, location, characters)
     SELECT 1, 'Capítulo ' || i, 'Una escena que empuja la historia hacia su siguiente giro.', i, i % 10 + 1, 'Arco ' || (i % 4),
            1000 + i, 'Puerto', json_array((i % ${CAST}) + 1, ((i + 5) % ${CAST}) + 1) FROM n`,
  );
  // One connection from each chapter to the next.
  await sql(
    app,
    `${series} INSERT INTO plot_edges (id, novel_id, source, target, label, type, metadata)
     SELECT 'e' || i, 1, CAST(i AS TEXT), CAST(i + 1 AS TEXT), 'Sigue', 'custom', '{"color":"#3b82f6"}' FROM n WHERE i < ${COUNT}`,
  );
  // Character ids go on after the cast's. Families of ten: each of the 300
  // holds two ties inside its own family. (Ties running across the whole
  // cast, a ring of 300 or random pairs, make a layering hundreds of ranks
  // deep, which the layered layout takes minutes over.)
  const family = (step) => `${CAST} + ((i - 1) / 10) * 10 + ((i - 1 + ${step}) % 10) + 1`;
  await sql(
    app,
    `${series} INSERT INTO characters (novel_id, name, metadata) SELECT 2, 'Persona ' || i,
       json_object('relationships', json_array(
         json_object('targetId', 'character-' || (${family(1)}), 'type', 'Amistad', 'description', ''),
         json_object('targetId', 'character-' || (${family(3)}), 'type', 'Familia', 'description', ''))) FROM n WHERE i <= ${PEOPLE}`,
  );
}

/**
 * Clicks the element; resolves with the ms until `count` nodes match `css`
 * (built: in the page, layout forced) and until none of them is still
 * hidden for measuring (shown). With `grid`, a canvas that puts only the
 * nodes in view into the page is built once its view is fitted (zoom below
 * 1: `count` nodes never fit at 1) and holds as many nodes as there are
 * places of the grid (columns, step, node size) in the pane.
 */
const TIME_UNTIL_SHOWN = `
  const [element, css, count, grid] = arguments;
  const wanted = () => {
    if (!grid) return count;
    const viewport = document.querySelector('.react-flow__viewport');
    const pane = document.querySelector('.react-flow__pane');
    if (!viewport || !pane) return Infinity;
    const { a: zoom, e: x, f: y } = new DOMMatrix(getComputedStyle(viewport).transform);
    if (zoom >= 1) return Infinity;
    const { width, height } = pane.getBoundingClientRect();
    let inView = 0;
    for (let i = 0; i < count; i++) {
      const left = x + (i % grid.columns) * grid.stepX * zoom;
      const top = y + Math.floor(i / grid.columns) * grid.stepY * zoom;
      if (left < width && left + grid.width * zoom > 0 && top < height && top + grid.height * zoom > 0) inView++;
    }
    return inView;
  };
  return new Promise((resolve) => {
    const start = performance.now();
    let built = null;
    element.click();
    const check = () => {
      const nodes = document.querySelectorAll(css);
      if (built === null && nodes.length > 0 && nodes.length >= wanted()) {
        void document.body.offsetHeight;
        built = performance.now() - start;
      }
      const shown = built !== null && [...nodes].every((node) => node.closest('.react-flow__node').style.visibility !== 'hidden');
      if (!shown) return void setTimeout(check, 1);
      void document.body.offsetHeight;
      resolve({ built, shown: performance.now() - start });
    };
    check();
  });`;

/**
 * Clicks the element; resolves with the ms until the graph is drawn, layout
 * forced: the element at `countCss` reads `countText` (laid out), every node
 * in the page is shown (not hidden for measuring) and as many lines
 * (`lineCss`) are drawn as the element at `linksCss` counts. For a canvas
 * that puts only the nodes in view into the page, where no count of nodes
 * tells that it is done. Checked after every change inside `root`.
 */
const TIME_UNTIL_DRAWN = `
  const [element, root, countCss, countText, linksCss, lineCss] = arguments;
  return new Promise((resolve) => {
    const start = performance.now();
    let done = false;
    const drawn = () => {
      if (document.querySelector(countCss)?.textContent !== countText) return false;
      const nodes = [...document.querySelectorAll(root + ' .react-flow__node')];
      if (nodes.length === 0 || nodes.some((node) => node.style.visibility === 'hidden')) return false;
      return document.querySelectorAll(root + ' ' + lineCss).length === parseInt(document.querySelector(linksCss)?.textContent ?? '', 10);
    };
    const check = () => {
      if (done || !drawn()) return;
      done = true;
      observer.disconnect();
      void document.body.offsetHeight;
      const took = performance.now() - start;
      resolve({ built: took, shown: took });
    };
    const observer = new MutationObserver(() => setTimeout(check, 0));
    observer.observe(document.querySelector(root), { childList: true, subtree: true, attributes: true, characterData: true });
    element.click();
  });`;

/** The floor: `count` boxes of `width` × `height` holding `text`, built from a click, layout forced in the next task. */
const BUILD_FLOOR = `
  const [count, width, height, text] = arguments;
  document.body.innerHTML = '';
  document.body.style.cssText = 'margin: 0; background: #0f1115; color: #e2e8f0; font: 13px sans-serif';
  const pane = document.createElement('div');
  pane.className = 'floor-pane';
  pane.style.cssText = 'position: fixed; inset: 0; overflow: hidden';
  const layer = document.createElement('div');
  layer.style.cssText = 'position: absolute; left: 0; top: 0; transform-origin: 0 0';
  pane.append(layer);
  document.body.append(pane);
  const button = document.createElement('button');
  document.body.append(button);
  let x = 0;
  let y = 0;
  let pressed = null;
  const place = () => (layer.style.transform = 'translate(' + x + 'px, ' + y + 'px) scale(0.5)');
  pane.addEventListener('mousedown', (event) => (pressed = { x: event.clientX, y: event.clientY }));
  window.addEventListener('mouseup', () => (pressed = null));
  window.addEventListener('mousemove', (event) => {
    if (!pressed) return;
    x += event.clientX - pressed.x;
    y += event.clientY - pressed.y;
    pressed = { x: event.clientX, y: event.clientY };
    place();
  });
  return new Promise((resolve) => {
    button.addEventListener('click', () => {
      const start = performance.now();
      for (let i = 0; i < count; i++) {
        const box = document.createElement('div');
        box.style.cssText = 'position: absolute; box-sizing: border-box; padding: 10px; border: 1px solid #333; border-radius: 12px; background: #16181f';
        box.style.width = width + 'px';
        box.style.minHeight = height + 'px';
        box.style.transform = 'translate(' + (i % 3) * (width + 120) + 'px, ' + Math.floor(i / 3) * (height + 170) + 'px)';
        box.innerHTML = '<strong>' + text + ' ' + (i + 1) + '</strong><p>Una escena que empuja la historia hacia su siguiente giro.</p>';
        layer.append(box);
      }
      place();
      setTimeout(() => {
        void document.body.offsetHeight;
        resolve(performance.now() - start);
      }, 0);
    });
    button.click();
  });`;

/**
 * Times each mousemove to style and layout forced in the next task. Listens
 * on the window while capturing, ahead of the canvas's pan, which stops the
 * event there.
 */
const LISTEN_FOR_MOVES = `
  window.__steps = [];
  window.addEventListener('mousemove', () => {
    const start = performance.now();
    setTimeout(() => {
      void document.body.offsetHeight;
      document.body.getBoundingClientRect();
      window.__steps.push(performance.now() - start);
    }, 0);
  }, true);`;

/** A point of the window where a press lands on the empty canvas, with 220 px free to its right. */
const EMPTY_PANE_POINT = `
  const [css] = arguments;
  for (let y = 120; y < innerHeight - 60; y += 20) {
    for (let x = 120; x < innerWidth - 240; x += 20) {
      const hit = (px) => document.elementFromPoint(px, y)?.matches(css);
      if (hit(x) && hit(x + 110) && hit(x + 220)) return { x, y };
    }
  }
  return null;`;

/** Presses on the empty pane and moves the pointer STEPS times, 10 px at a time, right then back. */
async function panTurn(app, paneCss) {
  const point = await app.run(EMPTY_PANE_POINT, paneCss);
  if (!point) throw new Error(`no empty place on ${paneCss} to press`);
  const before = await app.run('return window.__steps.length');
  await app.driver.actions().move({ origin: 'viewport', x: point.x, y: point.y }).press().perform();
  // The press itself may move the pointer onto the point: count from here.
  const start = await app.run('return window.__steps.length');
  for (let i = 0; i < STEPS; i++) {
    const dx = i < STEPS / 2 ? 10 : -10;
    await app.driver.actions().move({ origin: 'pointer', x: dx, y: 0 }).perform();
    await app.driver.wait(async () => (await app.run('return window.__steps.length')) > start + i, 5000, 'the pan step timed');
  }
  await app.driver.actions().release().perform();
  const steps = await app.run('return window.__steps');
  return steps.slice(Math.max(before, start));
}

const at = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const ms = (value) => Number(value.toFixed(2));

function summary(name, samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  return { measure: name, runs: samples.length, 'median ms': ms(at(sorted, 0.5)), 'p95 ms': ms(at(sorted, 0.95)), 'max ms': ms(sorted.at(-1)) };
}

function ratio(name, canvas, floor) {
  const [c, f] = [canvas, floor].map((samples) => [...samples].sort((a, b) => a - b));
  return { measure: name, 'median ratio': ms(at(c, 0.5) / Math.max(at(f, 0.5), 1)), 'p95 ratio': ms(at(c, 0.95) / Math.max(at(f, 0.95), 1)) };
}

const CANVASES = [
  {
    name: 'plot board, 300 chapter cards',
    count: COUNT,
    nodes: '.react-flow__node-chapter .plot-card',
    // The seed stores no positions: the cards lie on the board's grid.
    grid: { columns: 3, stepX: 400, stepY: 350, width: 280, height: 180 },
    floor: { width: 280, height: 180, text: 'Capítulo' },
    async open(app) {
      await app.driver.get('quillmere://localhost/novelas/editor?id=1');
      await app.waitForText('[data-testid=chapters-tab]', `Capítulo ${COUNT}`, { timeout: 30_000 });
      return findCss(app, '[aria-label="Tablero de Trama"]');
    },
  },
  {
    name: `relationship graph, ${PEOPLE} characters`,
    count: PEOPLE,
    nodes: '[data-testid=relation-node]',
    // Only the nodes in view are in the page: done when the graph shows its
    // count, the nodes in the page are shown and every link is drawn.
    drawn: {
      root: '.cs-sheet-body',
      countCss: '[data-testid=relation-node-count]',
      countText: `${PEOPLE} Nodos`,
      linksCss: '[data-testid=relation-edge-count]',
      lineCss: '[data-testid=relation-line]',
    },
    floor: { width: 140, height: 140, text: 'Persona' },
    async open(app) {
      await app.driver.get('quillmere://localhost/personajes');
      const card = await app.driver.wait(
        async () => (await app.driver.findElements({ xpath: "//*[@data-testid='character-card'][.//*[normalize-space(.)='Persona 1']]" }))[0],
        30_000,
      );
      await card.click();
      return app.driver.wait(
        async () => (await app.driver.findElements({ xpath: "//*[contains(@class,'cs-sections')]//button[normalize-space(.)='Relaciones']" }))[0],
        10_000,
      );
    },
  },
];

const [app, plain] = await Promise.all([launchApp(), launchApp()]);
try {
  for (const launch of [app, plain]) {
    await launch.driver.manage().setTimeouts({ script: 120_000 });
    await useFullWindow(launch);
    await waitForDashboard(launch);
  }
  await seed(app);
  const rows = [];
  const ratios = [];
  for (const canvas of CANVASES.filter((each) => !ONLY || each.name.startsWith(ONLY))) {
    const opens = { canvas: [], shown: [], floor: [] };
    const pans = { canvas: [], floor: [] };
    for (let round = 0; round < ROUNDS; round++) {
      const openCanvas = async () => {
        const trigger = await canvas.open(app);
        const { drawn } = canvas;
        const { built, shown } = drawn
          ? await app.run(TIME_UNTIL_DRAWN, trigger, drawn.root, drawn.countCss, drawn.countText, drawn.linksCss, drawn.lineCss)
          : await app.run(TIME_UNTIL_SHOWN, trigger, canvas.nodes, canvas.count, canvas.grid ?? null);
        opens.canvas.push(built);
        opens.shown.push(shown);
        console.error(`${canvas.name}, round ${round + 1}: web process MiB after opening`, webProcessMemory(app));
        await app.run(LISTEN_FOR_MOVES);
      };
      const openFloor = async () => {
        const { width, height, text } = canvas.floor;
        // A fresh page, so no listener of an earlier turn stays.
        await plain.driver.get('about:blank');
        opens.floor.push(await plain.run(BUILD_FLOOR, canvas.count, width, height, text));
        await plain.run(LISTEN_FOR_MOVES);
      };
      const panCanvas = async () => pans.canvas.push(...(await panTurn(app, '.react-flow__pane')));
      const panFloor = async () => pans.floor.push(...(await panTurn(plain, '.floor-pane')));
      const order = round % 2 === 0 ? [openCanvas, openFloor, panCanvas, panFloor] : [openFloor, openCanvas, panFloor, panCanvas];
      for (const step of order) {
        await step();
        console.error(`${canvas.name}, round ${round + 1}: ${step.name} done`);
      }
    }
    rows.push(summary(`first render (${canvas.drawn ? 'drawn' : 'built'}), ${canvas.name}`, opens.canvas));
    if (!canvas.drawn) rows.push(summary(`first render (shown, measured), ${canvas.name}`, opens.shown));
    rows.push(summary(`first render, floor of ${canvas.count} boxes`, opens.floor));
    rows.push(summary(`pan step, ${canvas.name}`, pans.canvas));
    rows.push(summary(`pan step, floor of ${canvas.count} boxes`, pans.floor));
    ratios.push(ratio(`first render (${canvas.drawn ? 'drawn' : 'built'}), ${canvas.name} / floor`, opens.canvas, opens.floor));
    ratios.push(ratio(`pan step, ${canvas.name} / floor`, pans.canvas, pans.floor));
    console.table(rows.slice(-5));
    console.log(`web process MiB after ${canvas.name}:`, { canvas: webProcessMemory(app), floor: webProcessMemory(plain) });
  }
  console.log('Canvases against plain positioned boxes, both in the running app (WebKitGTK, 1280x800)');
  console.table(rows);
  console.table(ratios);
} finally {
  await Promise.all([app.close(), plain.close()]);
}
