import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Database } from '../../store/db';
import { harnessAvailable, installAndOpenDb, startHarness, type HostHarness } from '../../test/hostHarness';
import { saveEntity } from '../sheet/entityStore';
import { CULTURE_KIND, MAGIC_KIND, addTier, beliefCount, frequencyChip, magicMetaFrom, type Tier } from './magic';

const tier = (level: number): Tier => ({ level, name: `N${level}`, abilities: '' });

describe('power tiers', () => {
  it.each([
    ['the default list', magicMetaFrom({}).power_tiers as Tier[], [1, 2]],
    ['tier 2 of three removed', [tier(1), tier(3)], [1, 3, 3]],
    ['none', [], [1]],
  ])('adding to %s gives levels %j', (_, tiers, levels) => {
    expect(addTier(tiers).map((entry) => entry.level)).toEqual(levels);
  });
});

describe('cards', () => {
  const row = (metadata: unknown) => ({ metadata: JSON.stringify(metadata) });
  it.each([
    [{}, 'Común', 'pink'],
    [{ fundamentals: { source: 'Sol' } }, 'Común', 'pink'],
    [{ fundamentals: { rarity: 'Único' } }, 'Único', 'amber'],
    [{ fundamentals: { rarity: 'Raro' } }, 'Raro', 'purple'],
  ])('%j shows the frequency %s in %s', (metadata, label, tone) => {
    expect(frequencyChip(row(metadata))).toEqual({ label, tone });
  });
  it.each([
    [{ beliefs: { gods_entities: 'Panteón', practiced_magic: [1, 2] } }, 3],
    [{ beliefs: { practiced_magic: [1] } }, 1],
    [{}, 0],
  ])('%j counts %s beliefs', (metadata, count) => {
    expect(beliefCount(row(metadata))).toBe(count);
  });
});

describe.skipIf(!harnessAvailable)('magic systems and cultures in the database', () => {
  let harness: HostHarness;
  let db: Database;

  beforeAll(async () => {
    harness = startHarness();
    db = await installAndOpenDb(harness);
    await db.execute("INSERT INTO novels (id, title) VALUES (1, 'Uno')");
  });
  afterAll(() => harness?.close());

  it.each([
    ['magic_systems', MAGIC_KIND, 'Hard Magic'],
    ['cultures', CULTURE_KIND, 'Étnica'],
  ])('a new row of %s stored untouched has the type of a new record', async (_, kind, type) => {
    const id = await saveEntity(kind, { name: 'Nuevo' }, 1);
    const [stored] = await db.select<{ type: string }>(`SELECT type FROM ${kind.table} WHERE id = $1`, [id]);
    expect(stored.type).toBe(type);
  });
});
