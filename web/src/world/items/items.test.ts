import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Database } from '../../store/db';
import { harnessAvailable, installAndOpenDb, startHarness, type HostHarness } from '../../test/hostHarness';
import { setArsenalLink } from '../factions/arsenal';
import { saveEntity } from '../sheet/entityStore';
import { ITEM_KIND, itemMetaFrom, makesCycle, rarityStyle, superiorName } from './items';

describe('rarity chips', () => {
  it.each([
    ['Común', 'Común', '#64748b', 0.2],
    ['Legendario', 'Legendario', '#f59e0b', 0.7],
    ['Artefacto', 'Artefacto', '#ef4444', 0.8],
    // An older or foreign value keeps its text and takes the plain look.
    ['Mítico', 'Mítico', '#64748b', 0.2],
    [null, 'Común', '#64748b', 0.2],
  ])('%s reads %s in %s with glow %s', (value, label, colour, glow) => {
    expect(rarityStyle(value)).toEqual({ label, colour, glow });
  });
});

describe('components', () => {
  const item = (id: number, subItems: number[]) => ({ id, metadata: JSON.stringify({ sub_items: subItems }) });
  // 1 holds 2, 2 holds 3; 4 holds nothing; 5 has unreadable metadata.
  const items = [item(1, [2]), item(2, [3]), item(3, []), item(4, []), { id: 5, metadata: '{bad' }];
  it.each([
    ['a direct back-reference', 2, 1, true],
    ['a reference further down', 3, 1, true],
    ['the item itself', 1, 1, true],
    ['an unrelated item', 3, 4, false],
    ['a parent naming a grandchild', 1, 3, false],
    ['unreadable metadata counts as no components', 3, 5, false],
    ['an unsaved item has nothing pointing at it', undefined, 1, false],
  ])('%s', (_, owner, candidate, refused) => {
    expect(makesCycle(items, owner, candidate)).toBe(refused);
  });
  it('stops on a loop already stored', () => {
    expect(makesCycle([item(7, [8]), item(8, [7])], 9, 7)).toBe(false);
  });
});

describe('the item sheet metadata', () => {
  it('keeps the keys other screens wrote in properties, lore and technical', () => {
    const stored = { properties: { material: 'Acero', faction_ids: [3], owner_ids: [8] }, lore: { creator: 'X', extra: 1 }, sub_items: 'nope' };
    const meta = itemMetaFrom(JSON.stringify(stored));
    expect(meta.properties).toEqual(stored.properties);
    expect(meta.lore).toEqual(stored.lore);
    expect(meta.technical).toMatchObject({ complexity: '1' });
    expect(meta.sub_items).toEqual([]);
  });
  it('names the superior only when its type and id resolve', () => {
    const lists = { faction: [{ id: 2, name: 'Orden' }], item: [], location: [] };
    expect(superiorName({ parent_type: 'faction', parent_id: 2 }, lists)).toBe('Orden');
    expect(superiorName({ parent_type: 'location', parent_id: 2 }, lists)).toBe('');
    expect(superiorName({ parent_type: 'x', parent_id: 2 }, lists)).toBe('');
  });
});

describe.skipIf(!harnessAvailable)('items in the database', () => {
  let harness: HostHarness;
  let db: Database;
  const stored = async (id: number) => (await db.select<Record<string, string>>('SELECT * FROM items WHERE id = $1', [id]))[0];

  beforeAll(async () => {
    harness = startHarness();
    db = await installAndOpenDb(harness);
    await db.execute("INSERT INTO novels (id, title) VALUES (1, 'Uno')");
  });
  afterAll(() => harness?.close());

  it('stores a new item untouched with type "Objeto" and rarity "Común"', async () => {
    const id = await saveEntity(ITEM_KIND, { name: 'Llave' }, 1);
    expect(await stored(Number(id))).toMatchObject({ type: 'Objeto', rarity: 'Común', metadata: '{}', secondary_novels: '[]' });
  });

  it('keeps an arsenal link through a save of the sheet', async () => {
    const id = Number(await saveEntity(ITEM_KIND, { name: 'Lanza', metadata: { properties: { owner_ids: [4] } } }, 1));
    await setArsenalLink(id, 6, true);
    const row = await stored(id);
    const meta = itemMetaFrom(row.metadata);
    await saveEntity(ITEM_KIND, { ...row, metadata: JSON.stringify({ ...meta, notes: 'secreto' }) }, 1);
    const after = JSON.parse((await stored(id)).metadata);
    expect(after.properties).toMatchObject({ faction_ids: [6], owner_ids: [4] });
    expect(after.notes).toBe('secreto');
  });
});
