// Benchmark (not a test: nothing passes or fails) of start-up and idle
// memory against their floor: a bare WebKitGTK window (`bare_window`, built
// beside the app) loading a static copy of the app's first screen, the
// dashboard as the app shows it (its HTML without scripts, its style sheets,
// fonts and pictures), from file://.
//
// Both are launched the same way, without WebDriver (which adds more to the
// app's start than to a bare page), by paint_watch.py, which times from the
// process start to the first frame with content and to the last change of
// the screen (the dashboard's figures in place), then reads the private
// memory of the process tree once idle. The app starts on a copy of a home
// whose library was opened once, so both starts find their files warm. Runs
// alternate, who goes first changing every round.
//
// Env: QM_APP (app binary; bare_window is looked for beside it),
// QM_BENCH_STARTS (starts of each, default 6), QM_BENCH_SPELLING=1 (a third
// side: the bare window with the app's spelling languages loaded, to price
// the dictionaries).
import { execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { launchApp } from '../lib/app.mjs';
import { acquireDisplay } from '../lib/display.mjs';
import { appEnvironment, createHome, removeHome } from '../lib/home.mjs';
import { endProcesses } from '../lib/processes.mjs';
import { copyHome, useFullWindow, waitForDashboard } from '../tests/frame-helpers.mjs';

const STARTS = Number(process.env.QM_BENCH_STARTS ?? 6);
const HERE = path.dirname(fileURLToPath(import.meta.url));
const APP = path.resolve(HERE, '..', process.env.QM_APP ?? '../build/quillmere');
const BARE = path.join(path.dirname(APP), 'bare_window');
const SETTLE_S = 3;
const IDLE_S = 5;

/** Writes the dashboard as shown, without scripts, and every file it loaded but scripts; returns their size in bytes. */
async function captureFirstScreen(app, folder) {
  const page = await app.driver.executeAsyncScript(`
    const done = arguments[0];
    (async () => {
      const copy = document.documentElement.cloneNode(true);
      copy.querySelectorAll('script, link[rel=modulepreload]').forEach((node) => node.remove());
      const names = performance.getEntriesByType('resource').map((entry) => new URL(entry.name).pathname)
        .filter((name) => name.startsWith('/assets/'));
      const all = [...new Set([...names, ...[...document.querySelectorAll('link[rel=stylesheet]')].map((l) => new URL(l.href).pathname)])];
      const files = [];
      for (const name of all) {
        const bytes = new Uint8Array(await (await fetch(name)).arrayBuffer());
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        files.push({ name, base64: btoa(text) });
      }
      return { html: '<!doctype html>' + copy.outerHTML, files };
    })().then(done, (error) => done({ error: String(error) }));`);
  if (page.error) throw new Error(page.error);
  let size = 0;
  mkdirSync(path.join(folder, 'assets'));
  for (const { name, base64 } of page.files) {
    const bytes = Buffer.from(base64, 'base64');
    if (name.endsWith('.js')) continue;
    // Style sheets name their fonts and pictures from the root of the app's origin.
    const body = name.endsWith('.css') ? Buffer.from(bytes.toString('utf8').replaceAll('url(/assets/', 'url(')) : bytes;
    writeFileSync(path.join(folder, name), body);
    size += body.length;
  }
  const html = page.html.replaceAll('"/assets/', '"assets/');
  writeFileSync(path.join(folder, 'index.html'), html);
  return size + html.length;
}

function watch(display, env, command) {
  const script = path.join(HERE, 'paint_watch.py');
  return promisify(execFile)('/usr/bin/python3', [script, display, String(SETTLE_S), String(IDLE_S), '60', '--', ...command], {
    env,
  }).then(({ stdout }) => JSON.parse(stdout));
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const range = (values) => `${Math.min(...values).toFixed(2)}–${Math.max(...values).toFixed(2)}`;

const saved = mkdtempSync(path.join(tmpdir(), 'qm-bench-home-'));
const staticPage = mkdtempSync(path.join(tmpdir(), 'qm-bench-page-'));
const display = await acquireDisplay();
try {
  const first = await launchApp();
  let pageSize;
  try {
    await useFullWindow(first);
    await waitForDashboard(first);
    pageSize = await captureFirstScreen(first, staticPage);
    copyHome(first.home, saved);
  } finally {
    await first.close();
  }
  const page = `file://${staticPage}/index.html`;
  const commands = { app: [APP], bare: [BARE, page] };
  if (process.env.QM_BENCH_SPELLING === '1') commands['bare + spelling'] = [BARE, page, '--spelling'];
  const sides = Object.keys(commands);
  const runs = Object.fromEntries(sides.map((side) => [side, []]));
  for (let round = 0; round < STARTS; round++) {
    // Who goes first turns round each time.
    const order = sides.map((_, i) => sides[(i + round) % sides.length]);
    for (const side of order) {
      const dirs = createHome();
      try {
        if (side === 'app') copyHome(saved, dirs.home);
        runs[side].push(await watch(display.display, appEnvironment(dirs, display.display), commands[side]));
      } finally {
        removeHome(dirs.home);
      }
    }
  }
  const rows = [];
  for (const [measure, key, scale, unit] of [
    ['process start → first content', 'content', 1, 's'],
    ['process start → screen settled (dashboard figures)', 'settled', 1, 's'],
    ['private memory of the process tree, idle', 'private_kib', 1 / 1024, 'MiB'],
  ]) {
    const values = Object.fromEntries(sides.map((side) => [side, runs[side].map((run) => run[key] * scale)]));
    for (const side of sides) {
      rows.push({
        measure: `${measure} (${unit})`,
        side,
        median: Number(median(values[side]).toFixed(2)),
        range: range(values[side]),
        'ratio to bare': Number((median(values[side]) / median(values.bare)).toFixed(2)),
      });
    }
  }
  console.log(`Start-up against a bare WebKitGTK window showing a static copy of the dashboard, ${STARTS} starts each`);
  console.log(`Static page: ${(pageSize / 1024).toFixed(0)} KiB (HTML, style sheets, fonts, pictures)`);
  console.table(rows);
  // Where the memory is: the median of each process's private memory, per side.
  const processes = sides.flatMap((side) => {
    const names = new Set(runs[side].flatMap((run) => Object.keys(run.private_kib_by_process ?? {})));
    return [...names].map((name) => ({
      side,
      process: name,
      'median MiB': Number((median(runs[side].map((run) => run.private_kib_by_process?.[name] ?? 0)) / 1024).toFixed(1)),
    }));
  });
  console.table(processes);
} finally {
  rmSync(saved, { recursive: true, force: true });
  rmSync(staticPage, { recursive: true, force: true });
  if (display.pid) await endProcesses([display.pid]);
}
