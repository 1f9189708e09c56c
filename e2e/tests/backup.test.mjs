// A library backed up from the settings screen lands in Downloads, and
// restored into another HOME gives back every row, ids included; files that
// are not backups, or that break the schema halfway, change nothing.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { launchApp } from '../lib/app.mjs';
import { waitFor } from '../lib/processes.mjs';
import { click, clickButton, navigate, select, sql, useFullWindow, waitForDashboard } from './frame-helpers.mjs';

const TABLES = [
  'novels',
  'chapters',
  'characters',
  'locations',
  'items',
  'factions',
  'magic_systems',
  'cultures',
  'timeline_events',
  'bestiary_flora',
  'settings',
  'writing_stats',
  'notes',
  'chapter_snapshots',
  'timelines',
  'plot_edges',
  'lexicon',
  'world_relationships',
];

const SEED = [
  "INSERT INTO novels (id, title, saga) VALUES (2, 'El faro', 'Mareas'), (5, 'La isla', NULL), (9, 'El puerto', 'Mareas')",
  "INSERT INTO chapters (id, novel_id, title, content, word_count) VALUES (3, 2, 'Uno', '<p>Había una vez</p>', 3), (4, 2, 'Dos', '<p>Niebla</p>', 1), (8, 5, 'Única', '<p>Sal</p>', 1)",
  "INSERT INTO chapter_snapshots (chapter_id, content, note) VALUES (3, '<p>Había</p>', 'antes'), (4, '<p>N</p>', NULL)",
  "INSERT INTO characters (id, novel_id, name, secondary_novels) VALUES (6, 2, 'Aria', '[5]'), (7, 5, 'Zarek', '[]')",
  "INSERT INTO locations (novel_id, name) VALUES (2, 'Puerto')",
  "INSERT INTO items (novel_id, name, parent_id, parent_type) VALUES (2, 'Llave', 6, 'character')",
  "INSERT INTO factions (novel_id, name, motto) VALUES (5, 'Guardia', 'Siempre')",
  "INSERT INTO magic_systems (novel_id, name) VALUES (2, 'Sal')",
  "INSERT INTO cultures (novel_id, name) VALUES (9, 'Isleños')",
  "INSERT INTO timeline_events (novel_id, title) VALUES (2, 'Naufragio')",
  "INSERT INTO bestiary_flora (novel_id, name) VALUES (5, 'Alga azul')",
  "INSERT INTO notes (novel_id, title, content) VALUES (2, 'Idea', 'Un faro apagado')",
  "INSERT INTO timelines (novel_id, title) VALUES (2, 'Principal')",
  "INSERT INTO plot_edges (id, novel_id, source, target) VALUES ('e3-4', 2, '3', '4')",
  "INSERT INTO lexicon (novel_id, word) VALUES (2, 'Zarek'), (5, 'Sal')",
  "INSERT INTO writing_stats (date, words_count) VALUES ('2026-01-01', 300), ('2026-01-02', 1200)",
  "INSERT INTO world_relationships (id, novel_id, source, target, label) VALUES ('r1', 2, 'character-6', 'location-1', 'vive')",
  "UPDATE settings SET name = 'Berenice', alias = '@bere', daily_goal = 800, streak = 2 WHERE id = 1",
];

async function everything(app) {
  const all = {};
  for (const table of TABLES) all[table] = await select(app, `SELECT * FROM ${table} ORDER BY id`);
  return all;
}

async function openSystemTab(app) {
  await navigate(app, 'Ajustes');
  await clickButton(app, 'Sistema y Datos');
}

const bannerText = (app) => app.run("return document.querySelector('[data-testid=settings-banner]')?.textContent ?? ''");

/** Confirms the restore and hands the file to the picker. */
async function restoreFrom(app, file) {
  await clickButton(app, 'Importar Backup');
  // Found by text alone: on a busy display the dialogs' entrance animation can
  // keep them "not yet visible" to the driver for a long while.
  await clickButton(app, 'Sí, buscar archivo y restaurar');
  await app.driver.findElement(By.css('[data-testid=restore-input]')).sendKeys(file);
  // The file is read and checked first: either its preview or the error banner.
  await waitFor(() => app.run("return document.querySelector('[data-testid=restore-preview], [data-testid=settings-banner]') !== null"), {
    timeout: 30_000,
    message: 'the preview or the error banner',
  });
}

/** Writes a ZIP archive holding "database.json", with Python's zipfile rather than the app's own writer. */
function writeBackup(file, document) {
  const script = 'import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z: z.writestr("database.json", sys.stdin.read())';
  execFileSync('/usr/bin/python3', ['-c', script, file], { input: JSON.stringify(document) });
}

describe('backup and restore in the window', () => {
  const carried = mkdtempSync(path.join(tmpdir(), 'qm-e2e-backup-'));
  after(() => rmSync(carried, { recursive: true, force: true }));
  let backupFile;
  let backedUp;

  test('backs the library up into Downloads under the day\'s name', async () => {
    const app = await launchApp();
    try {
      await useFullWindow(app);
      await waitForDashboard(app);
      for (const statement of SEED) await sql(app, statement);
      backedUp = await everything(app);
      await openSystemTab(app);
      await clickButton(app, 'Descargar Backup Completo');
      await waitFor(async () => (await bannerText(app)).includes('Copia de seguridad guardada en Descargas'), {
        message: 'the backup banner',
      });
      const name = `Quillmere_Backup_${new Date().toISOString().slice(0, 10)}.zip`;
      const downloaded = path.join(app.downloads, name);
      // Complete once the archive's end record is on disk.
      await waitFor(() => readFileSync(downloaded).subarray(-22).readUInt32LE(0) === 0x06054b50, { message: `${name} in Downloads` });
      backupFile = path.join(carried, name);
      copyFileSync(path.join(app.downloads, name), backupFile);
    } finally {
      await app.close();
    }
  });

  test('restores it into a fresh library row for row, and the next novel follows the highest id', async () => {
    assert.ok(backupFile, 'the backup of the first test');
    const app = await launchApp();
    try {
      await useFullWindow(app);
      await waitForDashboard(app);
      await sql(app, "INSERT INTO novels (title) VALUES ('Se perderá')");
      await openSystemTab(app);
      await restoreFrom(app, backupFile);
      const preview = '[data-testid=restore-preview]';
      await app.waitForText(preview, 'El faro');
      assert.equal(await app.run(`return document.querySelector('[data-testid=preview-novels]').textContent`), '3');
      assert.equal(await app.run(`return document.querySelector('[data-testid=preview-words]').textContent`), '5');
      await clickButton(app, 'Restaurar este respaldo');
      await waitFor(async () => (await bannerText(app)).includes('Backup restaurado. Recargando sistema...'), {
        message: 'the restore banner',
      });
      // The page reloads on its own; the rows are the backup's.
      await waitFor(async () => JSON.stringify(await everything(app)) === JSON.stringify(backedUp), {
        message: 'the restored rows to equal the backed-up ones',
      });
      assert.deepEqual(await everything(app), backedUp);
      const [, novelId] = await sql(app, "INSERT INTO novels (title) VALUES ('Nueva')");
      assert.equal(novelId, 10);
      const copies = readdirSync(path.join(app.documents, 'Quillmere', 'backups'));
      assert.equal(copies.length, 1, 'one safety copy of the replaced library');
    } finally {
      await app.close();
    }
  });
});

describe('a refused restore in the window', () => {
  let app;
  const files = {};
  before(async () => {
    app = await launchApp({
      prepareHome: ({ home }) => {
        files.text = path.join(home, 'notas.zip');
        writeFileSync(files.text, 'Esto no es un archivo ZIP.');
        files.conflict = path.join(home, 'repetido.zip');
        const document = {
          novels: [{ id: 1, title: 'Bien' }],
          lexicon: [
            { id: 1, novel_id: 1, word: 'Zarek' },
            { id: 2, novel_id: 1, word: 'Zarek' },
          ],
        };
        writeBackup(files.conflict, document);
      },
    });
    await useFullWindow(app);
    await waitForDashboard(app);
    for (const statement of SEED) await sql(app, statement);
    await openSystemTab(app);
  });
  after(() => app?.close());

  for (const [kind, reason] of [
    ['text', 'no es un archivo ZIP'],
    ['conflict', ''],
  ]) {
    test(`shows the error banner and changes nothing for the ${kind} file`, async () => {
      const before = await everything(app);
      await restoreFrom(app, files[kind]);
      if (kind === 'conflict') await clickButton(app, 'Restaurar este respaldo');
      await waitFor(async () => (await bannerText(app)).includes('Error al restaurar. Archivo inválido.'), {
        message: 'the error banner',
      });
      assert.match(await bannerText(app), new RegExp(reason));
      assert.deepEqual(await everything(app), before);
      await click(app, By.css('[data-testid=settings-banner] button'));
    });
  }
});
