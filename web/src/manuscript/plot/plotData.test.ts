import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Database } from '../../store/db';
import { harnessAvailable, installAndOpenDb, startHarness, type HostHarness } from '../../test/hostHarness';
import { createChapter, deleteChapter, loadChapters } from '../chapters';
import {
  cardPosition,
  freeSpot,
  gridPosition,
  litTensionDots,
  loadPlotConnections,
  loadPlotNotes,
  storeCardPositions,
  storePlotConnections,
  storePlotNotes,
  type PlotConnection,
} from './plotData';

describe('board rules', () => {
  it('places five unplaced chapters on a three-column grid', () => {
    expect([0, 1, 2, 3, 4].map(gridPosition)).toEqual([
      { x: 0, y: 0 },
      { x: 400, y: 0 },
      { x: 800, y: 0 },
      { x: 0, y: 350 },
      { x: 400, y: 350 },
    ]);
  });

  it.each([
    [{ position: { x: 12, y: -4 } }, { x: 12, y: -4 }],
    [{ position: { x: 'a', y: 3 } }, { x: 400, y: 0 }],
    [{ position: null }, { x: 400, y: 0 }],
    [{}, { x: 400, y: 0 }],
  ])('reads the stored position %j or falls back to the grid', (metadata, expected) => {
    expect(cardPosition({ metadata }, 1)).toEqual(expected);
  });

  it.each([
    [7, 3],
    [1, 0],
    [10, 5],
    [null, 0],
  ])('tension %s lights %i dots', (tension, lit) => {
    expect(litTensionDots(tension)).toBe(lit);
  });

  // Cards 280 × 200 on the grid, four rows: neither the rows nor the columns leave room for a note between them.
  const grid = Array.from({ length: 12 }, (_, index) => ({ ...gridPosition(index), width: 280, height: 200 }));
  const wide = { x: -2000, y: -2000, width: 5000, height: 5000 };
  it.each([
    ['an empty board', [], { x: 100, y: 100 }, wide, { x: 100, y: 100 }],
    ['a card under the place', [{ x: 0, y: 0, width: 280, height: 180 }], { x: 100, y: 100 }, wide, { x: 100, y: 196 }],
    ['a grid of cards', grid, { x: 500, y: 500 }, wide, { x: 1096, y: 500 }],
    ['a grid whose right side is out of view', grid, { x: 500, y: 500 }, { x: -300, y: 0, width: 1300, height: 1000 }, { x: -236, y: 500 }],
  ])('puts a new note beside what covers its place: %s', (_, nodes, wanted, visible, expected) => {
    expect(freeSpot(wanted, { width: 220, height: 140 }, nodes, visible, 16)).toEqual(expected);
  });
});

describe.skipIf(!harnessAvailable)('the board in the database', () => {
  let harness: HostHarness;
  let db: Database;
  let novelId: number;

  beforeAll(async () => {
    harness = startHarness();
    db = await installAndOpenDb(harness);
  });
  afterAll(() => harness.close());
  beforeEach(async () => {
    ({ lastInsertId: novelId } = await db.execute("INSERT INTO novels (title) VALUES ('Novela')"));
  });

  const link = (id: string, source: string, target: string, label = ''): PlotConnection => ({
    id,
    source,
    target,
    label,
    type: 'custom',
    color: '#10b981',
  });

  it('replaces the connection list and reads label and colour back', async () => {
    await storePlotConnections(novelId, [link('a', '1', '2', 'Causa'), link('b', '2', '3')]);
    await storePlotConnections(novelId, [link('b', '2', '3'), link('c', '3', '1')]);
    const stored = await loadPlotConnections(novelId);
    expect(stored.map((connection) => connection.id).sort()).toEqual(['b', 'c']);
    expect(stored.find((connection) => connection.id === 'b')).toEqual(link('b', '2', '3'));
    const [row] = await db.select<{ label: string; metadata: string }>("SELECT label, metadata FROM plot_edges WHERE id = 'b'");
    expect(row).toEqual({ label: '', metadata: '{"color":"#10b981"}' });
  });

  it('keeps the old list whole when the engine refuses one of the new rows', async () => {
    await storePlotConnections(novelId, [link('keep', '1', '2')]);
    await db.execute(
      "CREATE TRIGGER refuse_plot_edge BEFORE INSERT ON plot_edges WHEN NEW.label = 'refused' BEGIN SELECT RAISE(ABORT, 'refused'); END",
    );
    try {
      await expect(storePlotConnections(novelId, [link('x', '1', '3'), link('y', '2', '3', 'refused')])).rejects.toThrow(/refused/);
    } finally {
      await db.execute('DROP TRIGGER refuse_plot_edge');
    }
    expect((await loadPlotConnections(novelId)).map((connection) => connection.id)).toEqual(['keep']);
  });

  it('binds the novel: other novels keep their connections', async () => {
    const { lastInsertId: other } = await db.execute("INSERT INTO novels (title) VALUES ('Otra')");
    await storePlotConnections(other, [link(`o-${other}`, '1', '2')]);
    await storePlotConnections(novelId, []);
    expect(await loadPlotConnections(other)).toHaveLength(1);
  });

  it('deleting a chapter removes the connections that start or end at it', async () => {
    const first = await createChapter(novelId, 'Uno', 0);
    const second = await createChapter(novelId, 'Dos', 1);
    const third = await createChapter(novelId, 'Tres', 2);
    const [a, b, c] = [first, second, third].map((chapter) => String(chapter.id));
    await storePlotConnections(novelId, [link(`${a}-${b}`, a, b), link(`${b}-${c}`, b, c), link(`${a}-${c}`, a, c)]);
    await deleteChapter(second);
    expect((await loadPlotConnections(novelId)).map((connection) => connection.id)).toEqual([`${a}-${c}`]);
  });

  it('stores positions into metadata without losing its other keys', async () => {
    const chapter = await createChapter(novelId, 'Uno', 0);
    await db.execute('UPDATE chapters SET metadata = $1 WHERE id = $2', ['{"notebook":"x"}', chapter.id]);
    const [loaded] = await loadChapters(novelId);
    await storeCardPositions([{ chapter: loaded, position: { x: 30, y: 40 } }]);
    const [again] = await loadChapters(novelId);
    expect(again.metadata).toEqual({ notebook: 'x', position: { x: 30, y: 40 } });
  });

  it('stores notes as the note list and reads them back, ignoring their node type', async () => {
    await storePlotNotes(novelId, [{ id: 'note-1', position: { x: 100, y: 100 }, content: 'Giro' }]);
    const [row] = await db.select<{ plotting_data: string }>('SELECT plotting_data FROM novels WHERE id = $1', [novelId]);
    expect(JSON.parse(row.plotting_data)).toEqual({ nodes: [{ id: 'note-1', position: { x: 100, y: 100 }, data: { content: 'Giro' } }] });
    await db.execute('UPDATE novels SET plotting_data = $1 WHERE id = $2', [
      '{"nodes":[{"id":"note-2","type":"noteNode","position":{"x":1,"y":2},"data":{"content":"b"}}]}',
      novelId,
    ]);
    expect(await loadPlotNotes(novelId)).toEqual([{ id: 'note-2', position: { x: 1, y: 2 }, content: 'b' }]);
  });
});
