import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { strFromU8, strToU8, unzipSync, zipSync } from 'fflate';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { harnessAvailable, startHarness, type HostHarness } from '../test/hostHarness';
import { BACKUP_MEMBERS, MAX_ENTRY_BYTES } from './backupArchive';
import type { Database } from './db';

// Each library runs in its own harness and temporary home; the store modules
// are imported afresh for each, like a new start of the application.

type BackupModule = typeof import('./backup');

const running: HostHarness[] = [];
afterEach(async () => {
  vi.restoreAllMocks();
  localStorage.clear();
  while (running.length > 0) await running.pop()?.close();
});

async function startLibrary(): Promise<{ harness: HostHarness; db: Database; backup: BackupModule }> {
  const harness = startHarness();
  running.push(harness);
  harness.install();
  vi.resetModules();
  const db = await (await import('./db')).getDb();
  if (!db) throw new Error('expected the host database');
  return { harness, db, backup: await import('./backup') };
}

const TABLES = BACKUP_MEMBERS.map(([, table]) => table);

/** Every row of every backed-up table, in id order. */
async function everything(db: Database): Promise<Record<string, unknown[]>> {
  const all: Record<string, unknown[]> = {};
  for (const table of TABLES) all[table] = await db.select(`SELECT * FROM ${table} ORDER BY id`);
  return all;
}

async function seed(db: Database): Promise<void> {
  const statements: Array<[string, unknown[]]> = [
    ["INSERT INTO novels (id, title, saga, categories) VALUES (3, 'El faro', 'Mareas', '[\"fantasía\"]')", []],
    ["INSERT INTO novels (id, title, description) VALUES (7, 'La isla', 'Una isla, un faro y un secreto.')", []],
    ["INSERT INTO chapters (id, novel_id, title, content, word_count, order_index) VALUES (11, 3, 'Uno', '<p>Érase una vez</p>', 3, 0)", []],
    ["INSERT INTO chapters (id, novel_id, title, content, word_count, order_index) VALUES (12, 7, 'Dos', '<p>Niebla</p>', 1, 0)", []],
    ["INSERT INTO chapter_snapshots (id, chapter_id, content, note) VALUES (5, 11, '<p>Érase</p>', 'antes')", []],
    ["INSERT INTO characters (id, novel_id, name, metadata, secondary_novels) VALUES (4, 3, 'Aria', '{\"age\":30}', '[7]')", []],
    ["INSERT INTO locations (novel_id, name, parent_id) VALUES (3, 'Puerto', NULL)", []],
    ["INSERT INTO items (novel_id, name, rarity, parent_id, parent_type) VALUES (3, 'Llave', 'rara', 4, 'character')", []],
    ["INSERT INTO factions (novel_id, name, motto) VALUES (7, 'Guardia', 'Siempre')", []],
    ["INSERT INTO magic_systems (novel_id, name, rules) VALUES (3, 'Sal', 'Cuesta')", []],
    ["INSERT INTO cultures (novel_id, name, beliefs) VALUES (3, 'Isleños', 'El mar')", []],
    ["INSERT INTO timeline_events (novel_id, title, event_date) VALUES (3, 'Naufragio', '1201')", []],
    ["INSERT INTO bestiary_flora (novel_id, name, habitat) VALUES (7, 'Alga azul', 'Costa')", []],
    ["INSERT INTO notes (novel_id, title, content) VALUES (3, 'Idea', 'Un faro apagado')", []],
    ["INSERT INTO timelines (novel_id, title) VALUES (3, 'Principal')", []],
    ["INSERT INTO plot_edges (id, novel_id, source, target) VALUES ('e11-12', 3, '11', '12')", []],
    ["INSERT INTO lexicon (novel_id, word) VALUES (3, 'Zarek')", []],
    ["INSERT INTO world_relationships (id, novel_id, source, target, label) VALUES ('r1', 3, 'character-4', 'location-1', 'vive')", []],
    ["UPDATE settings SET name = 'Berenice', ai_enabled = 1, ai_provider = 'claude', streak = 4 WHERE id = 1", []],
  ];
  for (const [query, values] of statements) await db.execute(query, values);
  // More rows than one multi-row insert takes.
  const days = Array.from({ length: 700 }, (_, day) => [new Date(Date.UTC(2024, 0, 1 + day)).toISOString().slice(0, 10), day]);
  await db.batch(days.map((values) => ({ query: 'INSERT INTO writing_stats (date, words_count) VALUES (?, ?)', values })));
}

function zip(entries: Record<string, string>): Blob {
  const files = Object.fromEntries(Object.entries(entries).map(([name, text]) => [name, strToU8(text)]));
  return new Blob([zipSync(files) as Uint8Array<ArrayBuffer>]);
}

const backupOf = (document: unknown) => zip({ 'database.json': JSON.stringify(document) });

/** A stored entry whose headers claim more than the limit (an archive bomb's headers). */
function oversizedArchive(): Blob {
  const bytes = zipSync({ 'database.json': [strToU8('{}'), { level: 0 }] });
  const view = new DataView(bytes.buffer);
  for (let offset = 0; offset + 4 <= bytes.length; offset++) {
    const signature = view.getUint32(offset, true);
    if (signature === 0x04034b50) view.setUint32(offset + 22, MAX_ENTRY_BYTES + 1, true);
    if (signature === 0x02014b50) view.setUint32(offset + 24, MAX_ENTRY_BYTES + 1, true);
  }
  return new Blob([bytes as Uint8Array<ArrayBuffer>]);
}

describe.skipIf(!harnessAvailable)('backup and restore (host harness)', () => {
  it('writes one stored database.json with every table in order, and restores it elsewhere row for row', async () => {
    const first = await startLibrary();
    await seed(first.db);
    const before = await everything(first.db);
    const archive = await first.backup.createBackupArchive(new Date('2026-03-04T05:06:07.089Z'));
    await running.pop()?.close();

    const entries = unzipSync(archive);
    expect(Object.keys(entries)).toEqual(['database.json']);
    // Local header: compression method 0 (stored).
    expect(new DataView(archive.buffer, archive.byteOffset).getUint16(8, true)).toBe(0);
    const text = strFromU8(entries['database.json']);
    const document = JSON.parse(text) as Record<string, unknown>;
    expect(Object.keys(document)).toEqual(['version', 'timestamp', ...BACKUP_MEMBERS.map(([member]) => member)]);
    expect(document).toMatchObject({ version: '1.0', timestamp: '2026-03-04T05:06:07.089Z' });
    expect(text).toBe(JSON.stringify(document, null, 2));

    const second = await startLibrary();
    await second.db.execute("INSERT INTO novels (title) VALUES ('Ajena')");
    const replaced = await everything(second.db);
    expect(await second.backup.restoreDatabase(new Blob([archive]))).toBe(true);
    expect(await everything(second.db)).toEqual(before);
    const { lastInsertId } = await second.db.execute("INSERT INTO novels (title) VALUES ('Nueva')");
    expect(lastInsertId).toBe(8);

    // The replaced library was kept as a backup of its own, and restores.
    const folder = path.join(second.harness.documents, 'Quillmere', 'backups');
    const [copy] = readdirSync(folder);
    expect(copy).toMatch(/^Quillmere_Backup_\d{4}-\d{2}-\d{2}_\d{9}_antes_de_restaurar\.zip$/);
    expect(await second.backup.restoreDatabase(new Blob([readFileSync(path.join(folder, copy))]))).toBe(true);
    expect(await everything(second.db)).toEqual(replaced);
  });

  const refused: Array<[string, () => Blob, RegExp]> = [
    ['a text file named .zip', () => new Blob(['no soy un zip']), /no es un archivo ZIP/],
    ['a ZIP without database.json', () => zip({ 'otro.json': '{}' }), /falta database.json/],
    ['invalid JSON', () => zip({ 'database.json': '{"novels": [' }), /no es un JSON válido/],
    ['a member that is not an array', () => backupOf({ novels: { id: 1, title: 'x' } }), /"novels" no es una lista/],
    ['a row that is not an object', () => backupOf({ novels: [{ id: 1, title: 'x' }, 'y'] }), /fila 2 de "novels" no es un objeto/],
    ['a nested value', () => backupOf({ novels: [{ id: 1, title: { x: 1 } }] }), /"title" un valor que no se puede guardar/],
    ['an oversized entry', oversizedArchive, /más de 256 MB/],
    [
      'a row breaking a constraint in the middle of the insert',
      () =>
        backupOf({
          novels: [{ id: 1, title: 'Bien' }],
          chapters: [{ id: 1, novel_id: 1, title: 'Uno' }],
          lexicon: [
            { id: 1, novel_id: 1, word: 'Zarek' },
            { id: 2, novel_id: 1, word: 'Zarek' },
          ],
          notes: [{ id: 1, novel_id: 1, title: 'después' }],
        }),
      /UNIQUE constraint failed: lexicon/,
    ],
    ['a row pointing at a missing novel', () => backupOf({ chapters: [{ id: 1, novel_id: 99, title: 'x' }] }), /FOREIGN KEY/],
  ];

  it.each(refused)('leaves the library as it was for %s', async (_name, file, reason) => {
    const { db, backup } = await startLibrary();
    await seed(db);
    const before = await everything(db);
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(await backup.restoreDatabase(file())).toBe(false);
    expect(logged).toHaveBeenCalledWith('Restoration failed:', expect.anything());
    expect(String(logged.mock.calls[0]?.[1])).toMatch(reason);
    expect(await everything(db)).toEqual(before);
  });

  it('restores nothing when the current library cannot be saved first', async () => {
    const { harness, db, backup } = await startLibrary();
    await seed(db);
    const before = await everything(db);
    // A file where the folder of the safety copies belongs.
    mkdirSync(path.join(harness.documents, 'Quillmere'));
    writeFileSync(path.join(harness.documents, 'Quillmere', 'backups'), 'no soy una carpeta');
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(backup.replaceLibrary(await backup.readBackupFile(backupOf({ novels: [] })))).rejects.toThrow(
      backup.SafetyCopyError,
    );
    expect(await everything(db)).toEqual(before);
  });

  it('restores an older backup: missing members leave tables empty, missing columns take defaults or NULL', async () => {
    const { db, backup } = await startLibrary();
    await seed(db);
    const old = {
      version: '1.0',
      novels: [{ id: 2, title: 'Antigua', status: 'active' }, { id: 5, title: 'Sin estado' }],
      bestiary: [{ id: 1, novel_id: 2, name: 'Grifo' }],
      bestiary_flora: [{ id: 9, novel_id: 2, name: 'ignorado' }],
      settings: [{ id: 1, name: 'Autora', alias: '@a', ai_enabled: 0, ai_metadata: '{"openai":""}', columna_futura: 'x' }],
    };
    expect(await backup.restoreDatabase(backupOf(old))).toBe(true);
    const after = await everything(db);
    expect(after.novels).toMatchObject([{ id: 2, status: 'active' }, { id: 5, status: null }]);
    expect(after.bestiary_flora).toMatchObject([{ id: 1, name: 'Grifo' }]);
    expect(after.settings).toMatchObject([{ id: 1, name: 'Autora', ai_provider: 'openai', daily_goal: 1000 }]);
    for (const table of ['chapters', 'notes', 'chapter_snapshots', 'timelines', 'plot_edges', 'lexicon', 'world_relationships']) {
      expect(after[table], table).toEqual([]);
    }
  });
});

describe('backup and restore without the host', () => {
  it('round-trips the fallback store through an archive', async () => {
    vi.resetModules();
    const { createBackupArchive, restoreDatabase } = await import('./backup');
    localStorage.setItem('novels', JSON.stringify([{ id: 1, title: 'Local' }]));
    localStorage.setItem('chapters_1', JSON.stringify([{ id: 10, novel_id: 1, title: 'Uno', word_count: 4 }]));
    localStorage.setItem('user_settings', JSON.stringify({ name: 'Local', daily_goal: 500 }));
    const archive = await createBackupArchive();
    localStorage.clear();
    localStorage.setItem('chapters_2', JSON.stringify([{ id: 20, novel_id: 2 }]));
    expect(await restoreDatabase(new Blob([archive]))).toBe(true);
    expect(JSON.parse(localStorage.getItem('novels') ?? '')).toEqual([{ id: 1, title: 'Local' }]);
    expect(JSON.parse(localStorage.getItem('chapters_1') ?? '')).toEqual([{ id: 10, novel_id: 1, title: 'Uno', word_count: 4 }]);
    expect(localStorage.getItem('chapters_2')).toBeNull();
    expect(JSON.parse(localStorage.getItem('user_settings') ?? '')).toEqual({ name: 'Local', daily_goal: 500 });
  });
});
