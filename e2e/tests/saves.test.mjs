// Saving the chapter text in the real window when the computer gets in the
// way: another process holding the database, a database that refuses the
// write while the window is closed, and the app killed right after typing.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { mkdtempSync, readlinkSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { afterEach, describe, test } from 'node:test';
import { launchApp } from '../lib/app.mjs';
import { acquireDisplay } from '../lib/display.mjs';
import { appEnvironment, createHome, removeHome } from '../lib/home.mjs';
import { descendantsOf, endProcesses, isAlive, startProcess, waitFor } from '../lib/processes.mjs';
import { clickButton, copyHome, findCss, restartApp, select, sql, useFullWindow, waitForDashboard } from './frame-helpers.mjs';

const run = promisify(execFile);
const E2E_DIR = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const APP_BINARY = path.resolve(E2E_DIR, process.env.QM_APP ?? '../build/quillmere');
const WAIT = 10_000;

const databaseFile = (app) => path.join(app.home, '.config', 'com.quillmere.app', 'quillmere.db');

/** Runs Python's own sqlite3 on the database file: a second program, not the app. */
async function python(script, ...args) {
  const { stdout } = await run('python3', ['-c', script, ...args]);
  return JSON.parse(stdout);
}

const readRows = (file, query) =>
  python(
    `import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1]); db.row_factory = sqlite3.Row
print(json.dumps([dict(row) for row in db.execute(sys.argv[2])]))`,
    file,
    query,
  );

/** Holds BEGIN EXCLUSIVE on the file for `seconds` from another process; resolves once it holds it. */
async function holdExclusiveLock(file, seconds) {
  const child = spawn(
    'python3',
    [
      '-c',
      `import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute('BEGIN EXCLUSIVE')
print('locked', flush=True)
time.sleep(float(sys.argv[2]))
db.execute('COMMIT')`,
      file,
      String(seconds),
    ],
    { stdio: ['ignore', 'pipe', 'inherit'] },
  );
  const released = new Promise((resolve) => child.on('close', resolve));
  await new Promise((resolve, reject) => {
    createInterface({ input: child.stdout }).once('line', resolve);
    child.once('close', (code) => reject(new Error(`the lock holder exited with ${code}`)));
  });
  return { released };
}


/** The centre of an element in screen coordinates (the window's origin plus the page's). */
async function centreOf(app, css) {
  const element = await findCss(app, css);
  const { x, y } = await app.driver.manage().window().getRect();
  const box = await app.run(
    'const r = arguments[0].getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]',
    element,
  );
  return { x: Math.round(x + box[0]), y: Math.round(y + box[1]) };
}

/**
 * Starts the app as a person does, without WebDriver (which answers the
 * page's questions itself), on its own display and a copy of `home`.
 */
async function launchWithoutDriver(home) {
  const dirs = createHome();
  copyHome(home, dirs.home);
  const display = await acquireDisplay();
  const app = startProcess(APP_BINARY, [], { env: appEnvironment(dirs, display.display) });
  // The measuring session's window size; with no window manager the
  // window takes it as given.
  await waitFor(
    () =>
      run('/usr/bin/python3', [
        '-c',
        `import sys
from Xlib import display
d = display.Display(sys.argv[1])
def find(window):
    if window.get_wm_name() == 'Quillmere':
        return window
    for child in window.query_tree().children:
        found = find(child)
        if found:
            return found
window = find(d.screen().root)
window.configure(x=0, y=0, width=1280, height=800)
d.sync()`,
        display.display,
      ]).then(
        () => true,
        () => false,
      ),
    { timeout: 30_000, interval: 500, message: 'the window to appear' },
  );
  return {
    home: dirs.home,
    display: display.display,
    async stop() {
      await endProcesses([...descendantsOf(app.child.pid), app.child.pid, ...(display.pid ? [display.pid] : [])]);
      removeHome(dirs.home);
    },
  };
}

/** Real input on the display: a click at `point` (when given), then the keys of `text`. */
function pointer({ display }, point, text = '') {
  return run('/usr/bin/python3', [
    '-c',
    `import sys, time
from Xlib import X, XK, display
from Xlib.ext import xtest
d = display.Display(sys.argv[1])
if sys.argv[2]:
    x, y = (int(v) for v in sys.argv[2].split(','))
    d.screen().root.warp_pointer(x, y)
    xtest.fake_input(d, X.ButtonPress, 1)
    xtest.fake_input(d, X.ButtonRelease, 1)
    d.sync()
    time.sleep(0.3)
for ch in sys.argv[3]:
    code = d.keysym_to_keycode(XK.XK_Escape if ch == '\\x1b' else XK.XK_space if ch == ' ' else ord(ch))
    xtest.fake_input(d, X.KeyPress, code)
    xtest.fake_input(d, X.KeyRelease, code)
    d.sync()
    time.sleep(0.05)`,
    display,
    point ? `${point.x},${point.y}` : '',
    text,
  ]);
}

async function openNewChapter(app, title) {
  const [, novelId] = await sql(app, `INSERT INTO novels (title, categories, tags) VALUES ($1, '[]', '[]')`, [title]);
  await app.driver.get(`quillmere://localhost/novelas/editor?id=${novelId}&newChapter=true`);
  await findCss(app, '[data-testid=chapter-editor]');
  return novelId;
}

/** Types at the end of the manuscript as the keyboard would. */
async function typeInManuscript(app, text) {
  const focused = await app.driver.executeAsyncScript(
    `const done = arguments[0];
     const editor = document.querySelector('.ProseMirror').editor;
     editor.commands.focus('end');
     requestAnimationFrame(() => done(editor.view.hasFocus()));`,
  );
  assert.ok(focused, 'the manuscript has the keyboard');
  await app.driver.actions().sendKeys(text).perform();
}

const indicator = (app) => app.run(`return document.querySelector('[data-testid=save-indicator]')?.textContent`);
const manuscriptText = (app) => app.run(`return document.querySelector('.ProseMirror').editor.getText()`);
const waitForIndicator = (app, label, timeout = WAIT) =>
  app.driver.wait(async () => (await indicator(app)) === label, timeout, `the save indicator to read "${label}"`);

describe('saving the chapter text', () => {
  let app;
  afterEach(async () => {
    await app?.close();
    app = undefined;
  });

  test('while another process holds the database for 15 s: not saved, the text kept, then stored', async () => {
    app = await launchApp();
    await useFullWindow(app);
    await waitForDashboard(app);
    await openNewChapter(app, 'El Faro');
    await typeInManuscript(app, 'Primera frase.');
    await waitForIndicator(app, 'Guardado');

    const lock = await holdExclusiveLock(databaseFile(app), 15);
    await typeInManuscript(app, ' Escrita con la base ocupada.');
    // The write waits out the host's busy timeout before it fails.
    await waitForIndicator(app, 'Sin guardar', 14_000);
    const notice = await app.run(`return document.querySelector('[data-testid=save-notice]')?.textContent`);
    assert.match(notice, /Sin guardar: la base de datos está bloqueada\./);
    assert.equal(await manuscriptText(app), 'Primera frase. Escrita con la base ocupada.');
    await app.screenshot('saves-not-saved-1280x800');

    await lock.released;
    await waitForIndicator(app, 'Guardado', 40_000);
    assert.equal(await app.run(`return document.querySelector('[data-testid=save-notice]')`), null);
    const rows = await readRows(databaseFile(app), 'SELECT content, word_count FROM chapters');
    assert.deepEqual(rows, [{ content: '<p>Primera frase. Escrita con la base ocupada.</p>', word_count: 7 }]);
  });

  test('closing the window while the database refuses the text does not lose it', async () => {
    app = await launchApp();
    await useFullWindow(app);
    await waitForDashboard(app);
    const novelId = await openNewChapter(app, 'La Niebla');
    await sql(app, `CREATE TRIGGER refuse_text BEFORE UPDATE OF content ON chapters
      BEGIN SELECT RAISE(ABORT, 'disco protegido'); END`);
    await typeInManuscript(app, 'Lo que no debe perderse');
    await waitForIndicator(app, 'Sin guardar');

    // The window manager's close button. Under WebDriver the engine does not
    // put the page's question to anyone (a person who typed gets it), so the
    // window goes: the text must be waiting when the chapter opens again.
    await run('/usr/bin/python3', [path.join(E2E_DIR, 'lib', 'close_window.py'), app.display.display, 'Quillmere', '10']);
    app = await restartApp(app);
    assert.deepEqual(await select(app, 'SELECT content FROM chapters'), [{ content: '' }]);

    await sql(app, 'DROP TRIGGER refuse_text');
    await app.driver.get(`quillmere://localhost/novelas/editor?id=${novelId}`);
    await clickButton(app, 'Escribir');
    await app.waitForText('[data-testid=save-message]', 'Recuperamos el texto');
    assert.equal(await manuscriptText(app), 'Lo que no debe perderse');
    await waitForIndicator(app, 'Guardado');
    assert.deepEqual(await select(app, 'SELECT content, word_count FROM chapters'), [
      { content: '<p>Lo que no debe perderse</p>', word_count: 5 },
    ]);
  });

  test('in the window a person uses, closing with text the database refuses asks, and staying keeps it', async () => {
    // Where the controls are, measured in a WebDriver session on the same
    // files and the same first window size.
    app = await launchApp();
    await useFullWindow(app);
    await waitForDashboard(app);
    const title = 'El Muelle';
    await sql(app, `INSERT INTO novels (title, categories, tags) VALUES ($1, '[]', '[]')`, [title]);
    await sql(app, `CREATE TRIGGER refuse_text BEFORE UPDATE OF content ON chapters
      BEGIN SELECT RAISE(ABORT, 'disco protegido'); END`);
    await app.openStartPage();
    await waitForDashboard(app);
    const newChapter = await centreOf(app, `button[aria-label="Nuevo capítulo en ${title}"]`);
    const kept = mkdtempSync(path.join(tmpdir(), 'qm-e2e-kept-'));
    copyHome(app.home, kept);
    await app.run('arguments[0].click()', await findCss(app, `button[aria-label="Nuevo capítulo en ${title}"]`));
    await findCss(app, '[data-testid=chapter-editor]');
    const manuscript = await centreOf(app, '.ProseMirror');
    await app.close();
    app = undefined;

    const plain = await launchWithoutDriver(kept);
    rmSync(kept, { recursive: true, force: true });
    try {
      const file = databaseFile(plain);
      const chapters = () => readRows(file, 'SELECT content FROM chapters');
      // Clicked until the page is there to take it.
      await waitFor(
        async () => {
          await pointer(plain, newChapter);
          return (await chapters()).length === 1;
        },
        { timeout: 60_000, interval: 1500, message: 'the new chapter' },
      );
      await new Promise((resolve) => setTimeout(resolve, 2000));
      await pointer(plain, manuscript, 'palabras que esperan');
      // The pause, then the refused write.
      await new Promise((resolve) => setTimeout(resolve, 4000));

      await assert.rejects(
        run('/usr/bin/python3', [path.join(E2E_DIR, 'lib', 'close_window.py'), plain.display, 'Quillmere', '6']),
        /still open/,
        'the page asks before the window goes',
      );
      await pointer(plain, null, '\x1b'); // Escape: stay on the page
      await python('import sqlite3, sys\nsqlite3.connect(sys.argv[1]).execute("DROP TRIGGER refuse_text")\nprint("[]")', file);
      await waitFor(async () => (await chapters())[0].content === '<p>palabras que esperan</p>', {
        timeout: 60_000,
        interval: 500,
        message: 'the text stored after staying',
      });
      // With everything stored, the page lets the window go.
      await run('/usr/bin/python3', [path.join(E2E_DIR, 'lib', 'close_window.py'), plain.display, 'Quillmere', '10']);
    } finally {
      await plain.stop();
    }
  });

  test('kill -9 of the app 1.5 s after the last keystroke keeps that text, and the database is sound', async () => {
    app = await launchApp();
    await waitForDashboard(app);
    await openNewChapter(app, 'El Corte');
    await typeInManuscript(app, 'Cada palabra cuenta');
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const appPids = descendantsOf(app.webdriver.child.pid).filter((pid) => {
      try {
        return readlinkSync(`/proc/${pid}/exe`) === APP_BINARY;
      } catch {
        return false;
      }
    });
    assert.equal(appPids.length, 1, 'one app process');
    process.kill(appPids[0], 'SIGKILL');
    await waitFor(() => !isAlive(appPids[0]), { message: 'the app to die' });

    const file = databaseFile(app);
    assert.deepEqual(await readRows(file, 'SELECT content, word_count FROM chapters'), [
      { content: '<p>Cada palabra cuenta</p>', word_count: 3 },
    ]);
    assert.deepEqual(await readRows(file, 'PRAGMA integrity_check'), [{ integrity_check: 'ok' }]);
  });
});
