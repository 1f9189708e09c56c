import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Database } from '../../store/db';
import { harnessAvailable, installAndOpenDb, startHarness, type HostHarness } from '../../test/hostHarness';
import { setArsenalLink } from './arsenal';
import { addBaseRank, assignedItems, cardBadges, factionMetaFrom, findTie, influence, pyramid, removeRank, withFactionLink } from './factions';

const withPower = (power: unknown) => ({ id: 1, metadata: JSON.stringify(power === undefined ? {} : { power }) });

describe('the faction card', () => {
  it.each([
    ['10/10/10/9 rounds up to a full bar', { military: 10, political: 10, economic: 10, social: 9 }, 10],
    ['0/0/0/1 rounds down to nothing', { military: 0, political: 0, economic: 0, social: 1 }, 0],
    ['influence does not count', { military: 4, political: 4, economic: 4, social: 4, influence: 10 }, 4],
    ['no powers: 5 each', undefined, 5],
  ])('influence: %s', (_, power, expected) => {
    expect(influence(withPower(power))).toBe(expected);
  });

  it('shows "Tiene Líder" for an earlier single leader', () => {
    const row = { id: 1, metadata: JSON.stringify({ structure: { leader_id: 7 }, relations: { allies: [], enemies: [{ id: 2 }] } }) };
    expect(cardBadges(row)).toEqual({ leader: true, allies: false, enemies: true });
    expect((factionMetaFrom(row.metadata).structure as { leader_ids: unknown }).leader_ids).toEqual([7]);
  });
});

describe('the chain of command', () => {
  const ranks = ['Soldado', 'Oficial', 'Comandante'];
  it('adds a base rank at the bottom of the pyramid', () => {
    expect(pyramid(addBaseRank(ranks, 'Iniciado')).map((rank) => [rank.name, rank.width, rank.top])).toEqual([
      ['Comandante', 160, true],
      ['Oficial', 200, false],
      ['Soldado', 240, false],
      ['Iniciado', 280, false],
    ]);
  });

  it.each([
    [0, ['Oficial', 'Comandante']],
    [1, ['Soldado', 'Comandante']],
    [2, ranks],
  ])('removing index %i leaves %j (the top stays)', (index, expected) => {
    expect(removeRank(ranks, index)).toEqual(expected);
  });
});

describe('diplomatic ties', () => {
  const factions = [
    { id: 3, name: 'Orden del Sol' },
    { id: 1, name: 'Orden de la Luna' },
    { id: 2, name: 'Gremio' },
  ];
  it.each([
    ['the first match in name order', 'orden', [], 9, 1],
    ['not the faction itself', 'orden de la', [], 1, null],
    ['not a faction already tied', 'orden', [{ id: 1, type: 'Alianza' }], 9, 3],
    ['nothing for no match', 'xyz', [], 9, null],
  ])('%s', (_, typed, allies, self, expected) => {
    expect(findTie(factions, allies, typed, self)?.id ?? null).toBe(expected);
  });
});

describe('the arsenal', () => {
  it('adds and removes only this faction in properties.faction_ids, keeping the rest', () => {
    const metadata = { properties: { owner: 5, faction_ids: [2] }, rarity: 'x' };
    expect(withFactionLink(metadata, 4, true)).toEqual({ properties: { owner: 5, faction_ids: [2, 4] }, rarity: 'x' });
    expect(withFactionLink(metadata, 2, false)).toEqual({ properties: { owner: 5, faction_ids: [] }, rarity: 'x' });
    expect(assignedItems([{ id: 1, metadata: '{bad' }, { id: 2, metadata: JSON.stringify(metadata) }], 2).map((item) => item.id)).toEqual([2]);
  });
});

describe.skipIf(!harnessAvailable)('arsenal links in the database', () => {
  let harness: HostHarness;
  let db: Database;
  const metadataOf = async (id: number) => (await db.select<{ metadata: string }>('SELECT metadata FROM items WHERE id = $1', [id]))[0].metadata;

  beforeAll(async () => {
    harness = startHarness();
    db = await installAndOpenDb(harness);
    await db.execute("INSERT INTO novels (id, title) VALUES (1, 'Uno')");
    await db.execute(
      `INSERT INTO items (id, novel_id, name, metadata) VALUES (1, 1, 'Espada', '{"properties":{"owner":5}}'), (2, 1, 'Roto', '{nope')`,
    );
  });
  afterAll(() => harness?.close());

  it('writes the link into the stored metadata as it is now', async () => {
    // Another screen changed the item after the faction page read it.
    await db.execute(`UPDATE items SET metadata = '{"properties":{"owner":6},"lore":"nuevo"}' WHERE id = 1`);
    await setArsenalLink(1, 9, true);
    expect(JSON.parse(await metadataOf(1))).toEqual({ properties: { owner: 6, faction_ids: [9] }, lore: 'nuevo' });
    await setArsenalLink(1, 9, false);
    expect(JSON.parse(await metadataOf(1))).toEqual({ properties: { owner: 6, faction_ids: [] }, lore: 'nuevo' });
  });

  it('refuses to overwrite metadata it cannot read', async () => {
    await expect(setArsenalLink(2, 9, true)).rejects.toThrow();
    expect(await metadataOf(2)).toBe('{nope');
  });
});
