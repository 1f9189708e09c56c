// Benchmark (not a test: nothing passes or fails): backup and restore as the
// writer sees them in the window, from the click to the result banner.
//
// Per library: the database is filled with SQL, then
//   - backup: "Descargar Backup Completo" → "Copia de seguridad guardada en Descargas";
//   - restore over the same library: the file handed to the picker → the
//     preview (open and check), then "Restaurar este respaldo" → "Backup
//     restaurado" (safety copy of the current library and the one batch);
//   - restore into a fresh HOME, where the safety copy is of an empty library.
//
// Env: QM_APP (app binary).
import { copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { By } from 'selenium-webdriver';
import { launchApp } from '../lib/app.mjs';
import { waitFor } from '../lib/processes.mjs';
import { clickButton, navigate, useFullWindow, waitForDashboard } from '../tests/frame-helpers.mjs';
import { fillLibrary } from './library.mjs';

const LIBRARIES = [
  { name: '2,000 chapters, 2 M words', novels: 20, chapters: 2000, words: 1000 },
  { name: '200 novels, 5,000 chapters', novels: 200, chapters: 5000, words: 400 },
];

/** Whether the file ends with a ZIP archive's end record, i.e. the download has been written out. */
function isCompleteZip(file) {
  const bytes = readFileSync(file);
  return bytes.length >= 22 && bytes.readUInt32LE(bytes.length - 22) === 0x06054b50;
}

const banner = (app) => app.run("return document.querySelector('[data-testid=settings-banner]')?.textContent ?? ''");

async function timeUntil(app, start, probe, message) {
  const began = performance.now();
  await start();
  await waitFor(probe, { timeout: 600_000, interval: 10, message });
  return performance.now() - began;
}

async function openSystemTab(app) {
  await navigate(app, 'Ajustes');
  await clickButton(app, 'Sistema y Datos');
}

/** Picker → preview, then confirm → banner; milliseconds of each step. */
async function restore(app, file) {
  await clickButton(app, 'Importar Backup');
  await clickButton(app, 'Sí, buscar archivo y restaurar');
  const check = await timeUntil(
    app,
    () => app.driver.findElement(By.css('[data-testid=restore-input]')).sendKeys(file),
    () => app.run("return document.querySelector('[data-testid=restore-preview]') !== null"),
    'the preview',
  );
  const replace = await timeUntil(
    app,
    () => clickButton(app, 'Restaurar este respaldo'),
    async () => (await banner(app)).includes('Backup restaurado'),
    'the restore banner',
  );
  return { check, replace };
}

const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;
const rows = [];
const carried = mkdtempSync(path.join(tmpdir(), 'qm-bench-backup-'));
try {
  for (const library of LIBRARIES) {
    const app = await launchApp();
    let file;
    try {
      await useFullWindow(app);
      await waitForDashboard(app);
      await fillLibrary(app, library);
      await openSystemTab(app);
      const backup = await timeUntil(
        app,
        () => clickButton(app, 'Descargar Backup Completo'),
        async () => (await banner(app)).includes('Copia de seguridad guardada en Descargas') && readdirSync(app.downloads).length > 0,
        'the backup banner',
      );
      const [name] = readdirSync(app.downloads);
      file = path.join(carried, `${library.novels}-${name}`);
      await waitFor(() => isCompleteZip(path.join(app.downloads, name)), { timeout: 60_000, message: 'the whole backup on disk' });
      copyFileSync(path.join(app.downloads, name), file);
      const over = await restore(app, file);
      rows.push({ library: library.name, backup: seconds(backup), 'restore over itself: check': seconds(over.check), 'replace': seconds(over.replace) });
    } finally {
      await app.close();
    }
    const fresh = await launchApp();
    try {
      await useFullWindow(fresh);
      await waitForDashboard(fresh);
      await openSystemTab(fresh);
      const into = await restore(fresh, file);
      Object.assign(rows.at(-1), { 'into a fresh HOME: check': seconds(into.check), 'replace ': seconds(into.replace) });
    } finally {
      await fresh.close();
    }
  }
} finally {
  rmSync(carried, { recursive: true, force: true });
}
console.log('\nBackup and restore in the window (click to banner)');
console.table(rows);
