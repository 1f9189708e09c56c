// One process per library: a second launch on the same HOME hands over to the
// running app and ends; a launch on another HOME is another library and runs.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, readlinkSync, realpathSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { launchApp } from '../lib/app.mjs';
import { appEnvironment } from '../lib/home.mjs';
import { endProcesses, startProcess, waitFor, withTimeout } from '../lib/processes.mjs';

const run = promisify(execFile);
const E2E_DIR = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const APP = realpathSync(path.resolve(E2E_DIR, process.env.QM_APP ?? '../build/quillmere'));

/** The app's live processes whose HOME is `home`. */
function appProcessesIn(home) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) !== APP) continue;
      if (readFileSync(`/proc/${entry}/environ`, 'utf8').split('\0').includes(`HOME=${home}`)) {
        found.push(Number(entry));
      }
    } catch {
      // Gone meanwhile.
    }
  }
  return found;
}

/** Starts the app once more, as a person would a second time, and waits for it to end. */
async function launchAgain(env) {
  const second = startProcess(APP, [], { env });
  try {
    const { code } = await withTimeout(second.exited, 20_000, 'the second launch is still running');
    return { code, output: second.output() };
  } finally {
    await endProcesses([second.child.pid]);
  }
}

/** A private session bus; resolves with its address. */
async function startBus(folder) {
  const bus = startProcess('dbus-daemon', [
    '--session',
    '--nofork',
    `--address=unix:path=${path.join(folder, 'bus')}`,
    '--print-address=1',
  ]);
  const address = await waitFor(() => bus.output().match(/^(unix:\S+)\n/m)?.[1], {
    timeout: 10_000,
    message: 'the session bus to start',
  });
  return { address, pid: bus.child.pid };
}

/** "shown" or "hidden": the main window's state on the app's X display ("hide" hides it). */
async function mainWindow(app, action = 'state') {
  // Debian's own Python, where python3-xlib is installed.
  const script = path.join(E2E_DIR, 'lib', 'x_window.py');
  const { stdout } = await run('/usr/bin/python3', [script, app.display.display, 'Quillmere', action]);
  return stdout.trim();
}

async function assertAnswers(app) {
  assert.deepEqual(await app.invoke('plugin:app|version'), { ok: true, value: '1.0.0' });
}

describe('a second launch without a session bus', () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(() => app?.close());

  test('is refused by the library lock, and the first app keeps running', async () => {
    const env = appEnvironment(app.dirs, app.display.display);
    delete env.DBUS_SESSION_BUS_ADDRESS;
    const second = await launchAgain(env);

    assert.equal(second.code, 1, second.output);
    assert.match(second.output, /already open on this library .* cannot be brought to the front/s);
    assert.equal(appProcessesIn(app.home).length, 1);
    await assertAnswers(app);
  });
});

describe('with a session bus', () => {
  let folder;
  let bus;
  let app;
  let other;
  before(async () => {
    folder = mkdtempSync(path.join(tmpdir(), 'qm-e2e-bus-'));
    bus = await startBus(folder);
    app = await launchApp({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  });
  after(async () => {
    await other?.close();
    await app?.close();
    if (bus) await endProcesses([bus.pid]);
    rmSync(folder, { recursive: true, force: true });
  });

  test('a second launch on the same library brings its window to the front and ends', async () => {
    await waitFor(async () => (await mainWindow(app)) === 'shown', { message: 'the window to be shown' });
    await mainWindow(app, 'hide');
    await waitFor(async () => (await mainWindow(app)) === 'hidden', { message: 'the window to be hidden' });

    const second = await launchAgain({
      ...appEnvironment(app.dirs, app.display.display),
      DBUS_SESSION_BUS_ADDRESS: bus.address,
    });

    assert.equal(second.code, 0, second.output);
    await waitFor(async () => (await mainWindow(app)) === 'shown', { message: 'the window to come back' });
    assert.equal(appProcessesIn(app.home).length, 1);
    await assertAnswers(app);
  });

  test('another library (another HOME) on the same bus runs beside it', async () => {
    other = await launchApp({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
    assert.equal(appProcessesIn(other.home).length, 1);
    assert.equal(appProcessesIn(app.home).length, 1);
    await assertAnswers(other);
    await assertAnswers(app);
  });
});
