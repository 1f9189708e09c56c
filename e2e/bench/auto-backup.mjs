// Benchmark (not a test: nothing passes or fails): the automatic backups of
// a large library in the window.
//
//   - start: a library of 2,000 chapters (2 M words) is opened with no
//     backup of the day; the time from the session to the dashboard, and
//     from the dashboard to the checked backup (archive and record on disk);
//   - close: the window's close button, with that library, until the window
//     is gone (the close backup is cut short where it must be), against the
//     same close with an empty library.
//
// Env: QM_APP (app binary).
import { execFile } from 'node:child_process';
import { readdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { launchApp } from '../lib/app.mjs';
import { waitFor } from '../lib/processes.mjs';
import { copyHome, useFullWindow, waitForDashboard } from '../tests/frame-helpers.mjs';
import { fillLibrary } from './library.mjs';

const run = promisify(execFile);
const E2E_DIR = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const LIBRARY = { novels: 20, chapters: 2000, words: 1000 };

const backupsFolder = (app) => path.join(app.dirs.home, '.config', 'com.quillmere.app', 'backups');
function checked(app) {
  try {
    const names = readdirSync(backupsFolder(app));
    return names.filter((name) => name.endsWith('.json'));
  } catch {
    return [];
  }
}

/** Seconds until the window is gone, and whether a new checked backup was written on the way. */
async function closeTime(app) {
  const before = checked(app);
  const began = performance.now();
  await run('/usr/bin/python3', [path.join(E2E_DIR, 'lib', 'close_window.py'), app.display.display, 'Quillmere', '30']);
  const took = seconds(performance.now() - began);
  return `${took} (${checked(app).some((name) => !before.includes(name)) ? 'backup written' : 'backup cut short'})`;
}

const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;
const rows = [];

// An empty library: start backup, then close.
{
  const app = await launchApp();
  try {
    const began = performance.now();
    await waitForDashboard(app);
    const dashboard = performance.now() - began;
    await waitFor(() => checked(app).length === 1, { timeout: 120_000, message: 'the start backup' });
    const backup = performance.now() - began - dashboard;
    rows.push({ library: 'empty', 'page → dashboard': seconds(dashboard), 'dashboard → checked backup': seconds(backup), close: await closeTime(app) });
  } finally {
    await app.close();
  }
}

// The large library, filled in a first launch and opened again without its backups.
const first = await launchApp();
try {
  await waitForDashboard(first);
  await fillLibrary(first, LIBRARY);
  await closeTime(first);
  const app = await launchApp({
    prepareHome: (dirs) => {
      copyHome(first.dirs.home, dirs.home);
      rmSync(path.join(dirs.home, '.config', 'com.quillmere.app', 'backups'), { recursive: true, force: true });
    },
  });
  try {
    await useFullWindow(app);
    const began = performance.now();
    await waitForDashboard(app);
    const dashboard = performance.now() - began;
    await waitFor(() => checked(app).length === 1, { timeout: 600_000, interval: 20, message: 'the start backup' });
    const backup = performance.now() - began - dashboard;
    rows.push({ library: '2,000 chapters, 2 M words', 'page → dashboard': seconds(dashboard), 'dashboard → checked backup': seconds(backup), close: await closeTime(app) });
  } finally {
    await app.close();
  }
} finally {
  await first.close();
}
console.log('\nAutomatic backups in the window (the start backup begins 4 s after the first screen)');
console.table(rows);
