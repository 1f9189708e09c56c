import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Database } from '../../store/db';
import { harnessAvailable, installAndOpenDb, startHarness, type HostHarness } from '../../test/hostHarness';
import { buildWorlds, ledgerKey, loadWorldLists, planSagaSync, runSagaSync, type SyncRow } from './worlds';

describe('the worlds of a library', () => {
  it('groups a saga, keeps single novels apart, and takes the first image found', () => {
    const worlds = buildWorlds([
      { id: 3, title: 'Tres', saga: 'Ciclo', image: '' },
      { id: 2, title: 'Dos', saga: '', image: 'b.jpg' },
      { id: 1, title: 'Uno', saga: 'Ciclo', image: 'a.jpg' },
    ]);
    expect(worlds.map((world) => [world.key, world.name, world.isSaga, world.novels.map((novel) => novel.id), world.image])).toEqual([
      ['Ciclo', 'Ciclo', true, [3, 1], 'a.jpg'],
      ['single_2', 'Dos', false, [2], 'b.jpg'],
    ]);
  });
});

describe('the saga sync plan', () => {
  const row = (id: number, home: number, linked: number[]): SyncRow => ({ table: 'locations', id, novel_id: home, secondary_novels: JSON.stringify(linked) });
  const rows = [row(1, 1, []), row(2, 2, []), row(3, 1, [2]), row(4, 1, [2])];
  const bySync = new Set([ledgerKey('locations', 4)]);

  it('ticking links only rows that lack the book, and records them', () => {
    expect(planSagaSync(rows, 2, true, new Set())).toEqual([{ table: 'locations', id: 1, linked: [2], ledger: 'add' }]);
  });

  it('unticking takes the book only from rows the sync linked, keeping links set by hand', () => {
    expect(planSagaSync(rows, 2, false, bySync)).toEqual([{ table: 'locations', id: 4, linked: [], ledger: 'remove' }]);
  });
});

describe.skipIf(!harnessAvailable)('the saga sync in the database', () => {
  let harness: HostHarness;
  let db: Database;
  const links = async () =>
    (await db.select<{ id: number; secondary_novels: string }>('SELECT id, secondary_novels FROM locations ORDER BY id')).map((row) => [
      row.id,
      JSON.parse(row.secondary_novels),
    ]);

  beforeAll(async () => {
    harness = startHarness();
    db = await installAndOpenDb(harness);
    await db.execute("INSERT INTO novels (id, title, saga) VALUES (1, 'Uno', 'Ciclo'), (2, 'Dos', 'Ciclo'), (3, 'Otra', '')");
    await db.execute(
      `INSERT INTO locations (id, novel_id, name, secondary_novels) VALUES
       (1, 1, 'Puerto', '[]'), (2, 2, 'Torre', '[]'), (3, 1, 'Mina', '[2]'), (4, 3, 'Ajena', '[2]')`,
    );
    await db.execute("INSERT INTO factions (id, novel_id, name, secondary_novels) VALUES (1, 1, 'Gremio', '[]')");
  });
  afterAll(() => harness?.close());

  it('ticks and unticks a book: sync links go, links set by hand and other worlds stay', async () => {
    await runSagaSync([1, 2], 2, true);
    expect(await links()).toEqual([[1, [2]], [2, []], [3, [2]], [4, [2]]]);
    await runSagaSync([1, 2], 2, false);
    expect(await links()).toEqual([[1, []], [2, []], [3, [2]], [4, [2]]]);
    const lists = await loadWorldLists([2]);
    expect(lists?.locations.map((location) => location.name).sort()).toEqual(['Ajena', 'Mina', 'Torre']);
  });

  it('writes nothing when one row refuses the change', async () => {
    await db.execute(
      "CREATE TRIGGER refuse_faction BEFORE UPDATE OF secondary_novels ON factions BEGIN SELECT RAISE(ABORT, 'refused'); END",
    );
    await expect(runSagaSync([1, 2], 2, true)).rejects.toThrow(/refused/);
    expect(await links()).toEqual([[1, []], [2, []], [3, [2]], [4, [2]]]);
    expect(await db.select('SELECT * FROM world_sync_links')).toEqual([]);
  });
});
