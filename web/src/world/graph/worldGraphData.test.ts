import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Database } from '../../store/db';
import { harnessAvailable, installAndOpenDb, startHarness, type HostHarness } from '../../test/hostHarness';
import { layeredLayout } from '../../canvas/layout';
import type { StoredRow } from '../sheet/records';
import {
  buildWorldEntities,
  keepUnsaved,
  loadWorldRelationships,
  newRelationshipId,
  placeNodes,
  storeWorldRelationships,
  withLoaded,
  WORLD_LAYOUT,
  type GraphLists,
  type WorldRelationship,
} from './worldGraphData';

const link = (id: string, novelId: number | null = null, label = 'Aliados'): WorldRelationship => ({
  id,
  source: 'loc-1',
  target: 'fac-2',
  label,
  novelId,
});

describe('graph rules', () => {
  it('draws the six kinds whose home novel is active, events by title', () => {
    const row = (id: number, novel: number, extra: Partial<StoredRow> = {}): StoredRow => ({ id, novel_id: novel, name: `n${id}`, ...extra });
    const lists: GraphLists = {
      characters: [row(1, 1), row(2, 3, { secondary_novels: '[1]' })],
      locations: [row(3, 2)],
      factions: [row(4, 1)],
      magicSystems: [row(5, 1)],
      events: [row(6, 1, { name: undefined, title: 'La Caída' })],
      items: [row(7, 2)],
    };
    expect(buildWorldEntities(lists, [1, '2']).map(({ id, label, novelId }) => [id, label, novelId])).toEqual([
      ['char-1', 'n1', 1],
      ['loc-3', 'n3', 2],
      ['fac-4', 'n4', 1],
      ['magic-5', 'n5', 1],
      ['time-6', 'La Caída', 1],
      ['item-7', 'n7', 2],
    ]);
  });

  it('keeps known positions, and lays every node out in one column when one is new', () => {
    const before = new Map([
      ['a', { x: 5, y: 6 }],
      ['b', { x: 7, y: 8 }],
    ]);
    expect(placeNodes(['a', 'b'], before)).toEqual(before);
    const fresh = placeNodes(['a', 'b', 'c'], before);
    expect([...fresh.values()]).toEqual([
      { x: 0, y: 0 },
      { x: 0, y: 130 },
      { x: 0, y: 260 },
    ]);
    // The same places the layered layout gives nodes without edges.
    expect(fresh).toEqual(layeredLayout(['a', 'b', 'c'], [], WORLD_LAYOUT));
  });

  it.each([
    ['a new selection drops stored links and keeps drawn ones', keepUnsaved([link('s', 1), link('d')]), ['d']],
    ['loaded rows replace stored ones and keep drawn ones', withLoaded([link('s', 1), link('d')], [link('r', 2)]), ['r', 'd']],
    ['an empty load leaves the list', withLoaded([link('s', 1), link('d')], []), ['s', 'd']],
  ])('%s', (_name, list, ids) => {
    expect(list.map((entry) => entry.id)).toEqual(ids);
  });

  it('gives a drawn link an id the list does not hold yet', () => {
    expect(newRelationshipId([link('manual-10'), link('manual-11')], 10)).toBe('manual-12');
    expect(newRelationshipId([], 10)).toBe('manual-10');
  });
});

describe.skipIf(!harnessAvailable)('world links in the database', () => {
  let harness: HostHarness;
  let db: Database;
  let first: number;
  let second: number;

  beforeAll(async () => {
    harness = startHarness();
    db = await installAndOpenDb(harness);
  });
  afterAll(() => harness.close());
  beforeEach(async () => {
    ({ lastInsertId: first } = await db.execute("INSERT INTO novels (title) VALUES ('Uno')"));
    ({ lastInsertId: second } = await db.execute("INSERT INTO novels (title) VALUES ('Dos')"));
  });

  const storedIn = async (novel: number) => (await loadWorldRelationships([novel])).map((entry) => entry.id).sort();

  it('files drawn links under the first map novel, replaces the set and reads it back', async () => {
    const stored = await storeWorldRelationships([first, second], [link(`a${first}`), link(`b${first}`, second)]);
    expect(stored.map((entry) => entry.novelId)).toEqual([first, second]);
    await storeWorldRelationships([first, second], [stored[1], link(`c${first}`, null, '')]);
    expect(await loadWorldRelationships([first, second])).toEqual([
      { id: `b${first}`, source: 'loc-1', target: 'fac-2', label: 'Aliados', novelId: second },
      { id: `c${first}`, source: 'loc-1', target: 'fac-2', label: '', novelId: first },
    ]);
  });

  it('keeps the stored set whole when the engine refuses one new row', async () => {
    await storeWorldRelationships([first], [link(`keep${first}`)]);
    await db.execute(
      "CREATE TRIGGER refuse_world_link BEFORE INSERT ON world_relationships WHEN NEW.label = 'refused' BEGIN SELECT RAISE(ABORT, 'refused'); END",
    );
    try {
      await expect(storeWorldRelationships([first], [link(`x${first}`), link(`y${first}`, null, 'refused')])).rejects.toThrow(/refused/);
    } finally {
      await db.execute('DROP TRIGGER refuse_world_link');
    }
    expect(await storedIn(first)).toEqual([`keep${first}`]);
  });

  it('after a novel leaves the map, saving files only what is drawn since, and leaves that novel’s links', async () => {
    const [saved] = await storeWorldRelationships([first, second], [link(`l${first}`)]);
    const drawn = link(`m${first}`);
    // Keeping the stored link in the list would file it again under the other novel: refused, nothing lost.
    await expect(storeWorldRelationships([second], [saved, drawn])).rejects.toThrow(/UNIQUE|constraint/i);
    await storeWorldRelationships([second], [...keepUnsaved([saved]), drawn]);
    expect([await storedIn(first), await storedIn(second)]).toEqual([[`l${first}`], [`m${first}`]]);
  });

  it('binds the novel ids; other novels keep their links', async () => {
    await storeWorldRelationships([second], [link(`o${second}`)]);
    await storeWorldRelationships([first], []);
    await loadWorldRelationships([first, second]);
    expect(await storedIn(second)).toEqual([`o${second}`]);
    const texts = harness.calls.flatMap((call) => {
      const args = call.args as { query?: string; statements?: { query: string }[] } | undefined;
      return [args?.query ?? '', ...(args?.statements ?? []).map((statement) => statement.query)];
    });
    const relationTexts = texts.filter((query) => query.includes('world_relationships') && !query.startsWith('CREATE'));
    expect(relationTexts.length).toBeGreaterThan(2);
    for (const query of relationTexts) expect(query.replace(/\$\d+/g, '')).not.toMatch(/\d/);
  });
});
