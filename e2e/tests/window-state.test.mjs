// The window reopens as the writer left it: its size, its place and whether
// it was maximised, on a display with a window manager, as on a desktop.
// The first start, and a start over a damaged record, open at 800×600.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { launchApp } from '../lib/app.mjs';
import { startXvfb } from '../lib/display.mjs';
import { appEnvironment, createHome, removeHome } from '../lib/home.mjs';
import { endProcesses, startProcess, waitFor } from '../lib/processes.mjs';
import { copyHome } from './frame-helpers.mjs';

const run = promisify(execFile);
const E2E_DIR = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
// Debian's own Python, where python3-xlib is installed.
const python = (script, ...args) => run('/usr/bin/python3', [path.join(E2E_DIR, 'lib', script), ...args]);
const stateFile = (home) => path.join(home, '.config', 'com.quillmere.app', 'window-state.json');

describe('the window as the writer left it', () => {
  let display;
  let wmHome;
  let wm;
  const apps = [];
  let place; // where the window was moved to
  before(async () => {
    display = await startXvfb();
    wmHome = createHome();
    wm = startProcess('openbox', [], { env: appEnvironment(wmHome, display.display) });
    await python('wm_ready.py', display.display);
    // Every launch of this file shares the display and its window manager.
    process.env.DISPLAY = display.display;
  });
  after(async () => {
    for (const app of apps) await app.close();
    await endProcesses([wm?.child.pid, display?.pid].filter(Boolean));
    if (wmHome) removeHome(wmHome.home);
  });

  /** Starts the app, on a copy of the last launch's HOME when there is one: a restart. */
  const start = async (prepareHome) => {
    const previous = apps.at(-1);
    const app = await launchApp({ prepareHome: prepareHome ?? (previous && ((dirs) => copyHome(previous.home, dirs.home))) });
    apps.push(app);
    return app;
  };
  const window = async (app, query) => (await app.invoke(`plugin:window|${query}`)).value;
  const until = (probe, message) => waitFor(probe, { timeout: 10_000, message });
  /** The window manager's close button, then the end of the process. */
  const closeWindow = () => python('close_window.py', display.display, 'Quillmere', '15');

  test('opens at 800×600 the first time, then as it was resized and moved', async () => {
    const first = await start();
    assert.deepEqual(await window(first, 'inner_size'), { width: 800, height: 600 });
    assert.equal(await window(first, 'is_maximized'), false);

    await first.driver.manage().window().setRect({ x: 150, y: 90, width: 1000, height: 640 });
    await until(async () => (await window(first, 'inner_size')).width === 1000, 'the window to be resized');
    place = await window(first, 'outer_position');
    await closeWindow();

    const second = await start();
    assert.deepEqual(await window(second, 'inner_size'), { width: 1000, height: 640 });
    assert.deepEqual(await window(second, 'outer_position'), place);
    assert.equal(await window(second, 'is_maximized'), false);
  });

  test('opens maximised when it was closed maximised, keeping the size it had before', async () => {
    const app = apps.at(-1);
    await app.driver.manage().window().maximize();
    await until(() => window(app, 'is_maximized'), 'the window to be maximised');
    await closeWindow();
    assert.deepEqual(JSON.parse(readFileSync(stateFile(app.home), 'utf8')), { width: 1000, height: 640, ...place, maximized: true });

    const next = await start();
    await until(() => window(next, 'is_maximized'), 'the window to open maximised');
  });

  test('opens at 800×600 over a damaged record', async () => {
    const app = await start((dirs) => {
      mkdirSync(path.dirname(stateFile(dirs.home)), { recursive: true });
      writeFileSync(stateFile(dirs.home), '{"width": 1000, "height":');
    });
    assert.deepEqual(await window(app, 'inner_size'), { width: 800, height: 600 });
    assert.match(app.log(), /The window opens at its default size/);
  });
});
