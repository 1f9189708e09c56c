// Automatic backups in the real window: one appears in the configuration
// folder after start, the settings list shows it and restores it through the
// preview, closing the window writes another (a reload writes none), and a
// backups folder that cannot be written is reported in the notification centre.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { launchApp } from '../lib/app.mjs';
import { waitFor } from '../lib/processes.mjs';
import { click, clickButton, navigate, select, sql, useFullWindow, waitForDashboard } from './frame-helpers.mjs';

const run = promisify(execFile);
const E2E_DIR = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const configFolder = (app) => path.join(app.dirs.home, '.config', 'com.quillmere.app');
const backupsFolder = (app) => path.join(configFolder(app), 'backups');

/** The good backups: archives with their check record beside them. */
function checkedBackups(app) {
  let names;
  try {
    names = readdirSync(backupsFolder(app));
  } catch {
    return [];
  }
  return names.filter((name) => name.endsWith('.zip') && names.includes(name.replace(/\.zip$/, '.json'))).sort();
}

function record(app, backup) {
  return JSON.parse(readFileSync(path.join(backupsFolder(app), backup.replace(/\.zip$/, '.json')), 'utf8'));
}

async function openSystemTab(app) {
  await navigate(app, 'Ajustes');
  await clickButton(app, 'Sistema y Datos');
}

const bannerText = (app) => app.run("return document.querySelector('[data-testid=settings-banner]')?.textContent ?? ''");

describe('automatic backups in the window', () => {
  test('one is written after start, listed in the settings and restored through the preview; another on close', async () => {
    const app = await launchApp();
    try {
      await useFullWindow(app);
      await waitForDashboard(app);
      await waitFor(() => checkedBackups(app).length === 1, { timeout: 30_000, message: 'the start backup' });
      const [first] = checkedBackups(app);
      assert.match(first, /^Quillmere_Backup_\d{4}-\d{2}-\d{2}_\d{9}\.zip$/);
      assert.equal(record(app, first).trigger, 'start');
      assert.equal(record(app, first).rows.novels, 0);

      // Written after the backup: the restore takes it away again.
      await sql(app, "INSERT INTO novels (title) VALUES ('Se perderá')");
      await openSystemTab(app);
      await app.waitForText('[data-testid=auto-backups]', '0 novelas · 0 capítulos · 0 personajes', { timeout: 20_000 });
      assert.equal(await app.run('return document.querySelectorAll("[data-testid=auto-backup]").length'), 1);
      await app.run('document.querySelector("[data-testid=auto-backups]").scrollIntoView({ block: "center" })');
      await app.screenshot('auto-backups-1280x800');

      await click(app, By.css('[data-testid=auto-backup] button'));
      await app.waitForText('[data-testid=restore-preview]', 'Contenido del respaldo', { timeout: 20_000 });
      assert.equal(await app.run("return document.querySelector('[data-testid=preview-novels]').textContent"), '0');
      await clickButton(app, 'Restaurar este respaldo');
      await waitFor(async () => (await bannerText(app)).includes('Backup restaurado. Recargando sistema...'), {
        message: 'the restore banner',
      });
      await waitFor(async () => (await select(app, 'SELECT COUNT(*) AS n FROM novels'))[0].n === 0, {
        timeout: 20_000,
        message: 'the novel written after the backup to be gone',
      });
      // The restore first saved the replaced library where the manual restore does.
      assert.equal(readdirSync(path.join(app.dirs.documents, 'Quillmere', 'backups')).length, 1);

      // The page reloads after a restore, and a reload writes no backup;
      // closing the window then writes one, checked, holding what the
      // library held at that moment.
      await waitFor(async () => !(await bannerText(app)).includes('Backup restaurado'), { timeout: 20_000, message: 'the reload' });
      await app.waitForText('[data-testid=auto-backups]', 'Copias automáticas', { timeout: 20_000 });
      await sql(app, "INSERT INTO novels (title) VALUES ('Al cerrar')");
      const before = checkedBackups(app);
      assert.deepEqual(before.map((name) => record(app, name).trigger), ['start']);
      await run('/usr/bin/python3', [path.join(E2E_DIR, 'lib', 'close_window.py'), app.display.display, 'Quillmere', '30']);
      const added = checkedBackups(app).filter((name) => !before.includes(name));
      assert.equal(added.length, 1, `one backup written on close: ${JSON.stringify(readdirSync(backupsFolder(app)))}`);
      assert.equal(record(app, added[0]).trigger, 'close');
      assert.equal(record(app, added[0]).rows.novels, 1);
      // No half-written file stays behind: every file is a backup or its record.
      for (const name of readdirSync(backupsFolder(app))) assert.match(name, /^Quillmere_Backup_.*\.(zip|json)$/);
    } finally {
      await app.close();
    }
  });

  test('a backups folder that cannot be made is reported once, and a failed close backup lets the writer choose', async () => {
    const app = await launchApp({
      prepareHome: ({ home }) => {
        // A file where the folder should be: nothing can be written there (root ignores a read-only mode).
        const config = path.join(home, '.config', 'com.quillmere.app');
        mkdirSync(config, { recursive: true });
        writeFileSync(path.join(config, 'backups'), 'not a folder');
      },
    });
    try {
      await useFullWindow(app);
      await waitForDashboard(app);
      await click(app, By.css('button[aria-label=Notificaciones]'));
      const panel = '[role=dialog][aria-label=Notificaciones]';
      await app.waitForText(panel, 'Copia automática no guardada', { timeout: 30_000 });
      const entries = await app.run(
        `return [...document.querySelectorAll('${panel} .notification')].map((entry) => entry.textContent).filter((text) => text.includes('Copia automática'))`,
      );
      assert.equal(entries.length, 1);
      assert.match(entries[0], /No se pudo guardar la copia de seguridad automática\. Se conservan las copias anteriores\./);
      assert.equal(readFileSync(path.join(configFolder(app), 'backups'), 'utf8'), 'not a folder');

      // Its action leads to the list, which says it cannot be read.
      await clickButton(app, 'Ver copias →');
      await app.waitForText('[data-testid=auto-backups]', 'No se pudieron leer las copias automáticas.', { timeout: 20_000 });

      // The close backup fails too: the window stays until the writer chooses.
      const closeWindow = (...extra) =>
        run('/usr/bin/python3', [path.join(E2E_DIR, 'lib', 'close_window.py'), app.display.display, 'Quillmere', ...extra]);
      const failedDialog = '[data-testid=closing-backup-failed]';
      await closeWindow('0');
      await app.waitForText(failedDialog, 'No se pudo guardar la copia de seguridad automática.', { timeout: 30_000 });
      await clickButton(app, 'Ver copias');
      await app.waitForText('[data-testid=auto-backups]', 'No se pudieron leer las copias automáticas.', { timeout: 20_000 });
      assert.equal(await app.run(`return document.querySelector('${failedDialog}') === null`), true);
      // Still open and answering after the host's wait for the page would have ended.
      await new Promise((resolve) => setTimeout(resolve, 4000));
      assert.equal(await app.run('return document.title'), 'Quillmere');

      await closeWindow('0');
      await app.waitForText(failedDialog, 'Copia automática no guardada', { timeout: 30_000 });
      await app.screenshot('close-backup-failed-1280x800');
      await clickButton(app, 'Cerrar sin copia');
      await closeWindow('30', '--wait-only');
    } finally {
      await app.close();
    }
  });
});
