import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Database } from '../../store/db';
import { harnessAvailable, installAndOpenDb, startHarness, type HostHarness } from '../../test/hostHarness';
import { setArsenalLink } from '../../world/factions/arsenal';
import { archiveItems, ownedItems } from './inventory';
import { slotItem } from './loadout';
import { assignItem, ownsItem, removeItem, withOwner, withoutOwner } from './ownership';

const item = (id: number, properties: Record<string, unknown> | string) => ({
  id,
  name: `Objeto ${id}`,
  metadata: typeof properties === 'string' ? properties : JSON.stringify({ properties }),
});

describe('who owns an item', () => {
  it.each([
    ['the unique owner', { is_unique: true, owner_id: 7 }, 7, true],
    ['one of the owners', { owner_ids: [3, 7] }, 7, true],
    ['an id stored as text', { owner_ids: ['7'] }, 7, true],
    ['someone else', { owner_id: 3, owner_ids: [4] }, 7, false],
    ['a character never saved', { owner_ids: [7] }, undefined, false],
    ['unreadable metadata', '{"properties": {"owner_ids": [7]', 7, false],
  ])('%s', (_, properties, character, owns) => {
    expect(ownsItem(item(1, properties), character)).toBe(owns);
  });

  it('splits the list between the inventory and the archive, the archive filtered by name', () => {
    const items = [item(1, { owner_ids: [7] }), { ...item(2, {}), name: 'Espada Rota' }, { ...item(3, '{bad'), name: 'Espejo' }];
    expect(ownedItems(items, 7).map((row) => row.id)).toEqual([1]);
    // Unreadable metadata owns nobody, so such an item is still offered.
    expect(archiveItems(items, 7, 'ESP').map((row) => row.id)).toEqual([2, 3]);
  });
});

describe('changing the owners', () => {
  const others = { faction_ids: [2], material: 'Acero' };
  it.each([
    ['a unique item replaces its owner', { ...others, is_unique: true, owner_id: 3 }, { ...others, is_unique: true, owner_id: 7 }],
    ['a unique item drops owners left from when it was shared', { is_unique: true, owner_ids: [3] }, { is_unique: true, owner_id: 7, owner_ids: [] }],
    ['a shared item adds the owner', { ...others, owner_ids: [3] }, { ...others, owner_ids: [3, 7] }],
    ['a shared item names an owner once', { owner_ids: [7] }, { owner_ids: [7] }],
  ])('assigning: %s', (_, before, after) => {
    expect(withOwner({ properties: before, lore: { age: 'x' } }, 7)).toEqual({ properties: after, lore: { age: 'x' } });
  });

  it.each([
    ['a unique item is left without owner', { ...others, is_unique: true, owner_id: 7 }, { ...others, is_unique: true, owner_id: null }],
    ['a shared item keeps its other owners', { owner_ids: [3, 7] }, { owner_ids: [3] }],
    ['a unique item held through an old owner list keeps its owner', { is_unique: true, owner_id: 3, owner_ids: [7] }, { is_unique: true, owner_id: 3, owner_ids: [] }],
  ])('removing: %s', (_, before, after) => {
    expect(withoutOwner({ properties: before }, 7)).toEqual({ properties: after });
  });

  it('a slot shows its item only while the character owns it, and keeps the id either way', () => {
    const slot = { id: 'slot1', label: 'Primario', icon: 'Sword', itemId: 1 };
    expect(slotItem(slot, [item(1, { owner_ids: [7] })], 7)?.id).toBe(1);
    expect(slotItem(slot, [item(1, { owner_ids: [] })], 7)).toBeUndefined();
    expect(slot.itemId).toBe(1);
  });
});

describe.skipIf(!harnessAvailable)('ownership in the database', () => {
  let harness: HostHarness;
  let db: Database;
  const properties = async (id: number) => {
    const [row] = await db.select<{ metadata: string }>('SELECT metadata FROM items WHERE id = $1', [id]);
    return (JSON.parse(row?.metadata ?? 'null') as { properties: Record<string, unknown> }).properties;
  };
  const insertItem = async (id: number, metadata: unknown) => {
    await db.execute('INSERT INTO items (id, novel_id, name, metadata) VALUES ($1, 1, $2, $3)', [id, `Objeto ${id}`, JSON.stringify(metadata)]);
  };

  beforeAll(async () => {
    harness = startHarness();
    db = await installAndOpenDb(harness);
    await db.execute("INSERT INTO novels (id, title) VALUES (1, 'Uno')");
    await db.execute("INSERT INTO characters (id, novel_id, name) VALUES (7, 1, 'Kael'), (8, 1, 'Lyra')");
  });
  beforeEach(async () => {
    await db.execute('DROP TRIGGER IF EXISTS refuse_items');
    await db.execute('DELETE FROM items');
  });
  afterAll(() => harness?.close());

  it('gives a unique item one owner at a time', async () => {
    await insertItem(1, { properties: { is_unique: true } });
    await assignItem(1, 7);
    const stored = await assignItem(1, 8);
    expect(await properties(1)).toEqual({ is_unique: true, owner_id: 8 });
    expect(JSON.parse(stored)).toEqual({ properties: { is_unique: true, owner_id: 8 } });
  });

  it('shares an ordinary item and takes it from one owner only', async () => {
    await insertItem(2, { properties: { is_unique: false } });
    await assignItem(2, 7);
    await assignItem(2, 8);
    await removeItem(2, 7);
    expect(await properties(2)).toEqual({ is_unique: false, owner_ids: [8] });
  });

  it('keeps a faction link written after the list was loaded', async () => {
    await insertItem(3, { properties: { is_unique: true, material: 'Plata' }, runes: [{ id: 1 }] });
    const loadedBySheet = await db.select<{ metadata: string }>('SELECT metadata FROM items WHERE id = 3');
    await setArsenalLink(3, 5, true);
    await assignItem(3, 7);
    expect(loadedBySheet[0]?.metadata).not.toContain('faction_ids');
    const [row] = await db.select<{ metadata: string }>('SELECT metadata FROM items WHERE id = 3');
    expect(JSON.parse(row?.metadata ?? '')).toEqual({ properties: { is_unique: true, material: 'Plata', faction_ids: [5], owner_id: 7 }, runes: [{ id: 1 }] });
  });

  it('fails and changes nothing when the write is refused or the item is gone', async () => {
    await insertItem(4, { properties: { owner_ids: [8] } });
    await db.execute("CREATE TRIGGER refuse_items BEFORE UPDATE ON items BEGIN SELECT RAISE(ABORT, 'refused'); END");
    await expect(assignItem(4, 7)).rejects.toThrow('refused');
    await expect(removeItem(4, 8)).rejects.toThrow('refused');
    expect(await properties(4)).toEqual({ owner_ids: [8] });
    await expect(assignItem(99, 7)).rejects.toThrow('no longer exists');
  });
});
