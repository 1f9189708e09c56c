import { existsSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Database } from '../../store/db';
import { harnessAvailable, installAndOpenDb, startHarness, type HostHarness } from '../../test/hostHarness';
import { storeWorldMap, worldMapOf } from './worldMapStore';

const PIXEL = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

describe('the map of a world', () => {
  it('is the first novel in order that names one', () => {
    expect(worldMapOf([{ id: 1, title: 'A', metadata: '{}' }, { id: 2, title: 'B', metadata: '{"world_map":"/m.png"}' }, { id: 3, title: 'C', metadata: '{"world_map":"/n.png"}' }])).toBe('/m.png');
    expect(worldMapOf([{ id: 1, title: 'A', metadata: '{broken' }])).toBeNull();
  });
});

describe.skipIf(!harnessAvailable)('storing a world map', () => {
  let harness: HostHarness;
  let db: Database;
  beforeAll(async () => {
    harness = startHarness();
    db = await installAndOpenDb(harness);
    await db.execute(`INSERT INTO novels (id, title, metadata) VALUES (1, 'Uno', '{"cover_note":"nuevo"}')`);
  });
  afterAll(() => harness?.close());

  it('names the file in the novel as stored now, keeping keys written since the page loaded', async () => {
    // The page's copy of the novel is older than the row.
    const stored = await storeWorldMap(1, [{ id: 1, title: 'Uno', metadata: '{}' }], PIXEL);
    expect(stored.linked).toBe(true);
    expect(existsSync(stored.path)).toBe(true);
    const [row] = await db.select<{ metadata: string }>('SELECT metadata FROM novels WHERE id = 1');
    expect(JSON.parse(row.metadata)).toEqual({ cover_note: 'nuevo', world_map: stored.path });
  });

  it('stores the file but names it nowhere for a home novel the page does not know', async () => {
    const stored = await storeWorldMap(9, [{ id: 1, title: 'Uno' }], PIXEL);
    expect([stored.linked, existsSync(stored.path)]).toEqual([false, true]);
  });
});
