import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Database } from '../../store/db';
import { harnessAvailable, installAndOpenDb, startHarness, type HostHarness } from '../../test/hostHarness';
import { saveEntity } from '../sheet/entityStore';
import { BESTIARY_KIND, behavioursOf, cardRisk, creatureMetaFrom, isPlant, threatTone, toggleBehaviour, withDerivedCard } from './bestiary';

describe('risk bands', () => {
  it.each([
    ['Letal', 10, 'red', true],
    ['Extremo', 9, 'red', true],
    ['Alto', 7, 'amber', false],
    ['Medio', 4, 'amber', false],
    ['Bajo', 2, 'green', false],
    [undefined, 2, 'green', false],
  ])('%s fills %s segments in %s', (level, filled, tone, skull) => {
    expect(cardRisk(level)).toMatchObject({ filled, tone, skull });
  });

  it.each([
    [29, 'green'],
    [30, 'amber'],
    [59, 'amber'],
    [60, 'red'],
    [84, 'red'],
    [85, 'crimson'],
  ])('threat %s is %s', (threat, tone) => {
    expect(threatTone(threat)).toBe(tone);
  });

  it.each([
    ['Planta / Flora', true],
    ['Flora abisal', true],
    ['Criatura', false],
  ])('%s shows a plant: %s', (type, plant) => {
    expect(isPlant(type)).toBe(plant);
  });
});

describe('behaviour toggles', () => {
  it('keeps the order of switching on and reads an older single word', () => {
    expect(behavioursOf('Hostil')).toEqual(['Hostil']);
    expect(toggleBehaviour('Hostil', 'Salvaje')).toEqual(['Hostil', 'Salvaje']);
    expect(toggleBehaviour(['Hostil', 'Salvaje'], 'Hostil')).toEqual(['Salvaje']);
  });
});

describe('the card values the sheet derives', () => {
  const locations = [{ id: 3, name: 'Pantano Gris' }, { id: 4, name: 'Cumbres' }];
  it.each([
    ['threat 85 and two places', { abilities: { threat_score: 85 }, ecology: { locations: [3, 4, 99] } }, '', 'Letal', 'Pantano Gris, Cumbres'],
    ['threat 40 and the micro-climate text', { abilities: { threat_score: 40 }, ecology: { habitat_notes: ' Cuevas ' } }, '', 'Medio', 'Cuevas'],
    ['an older danger word without a score keeps it', { abilities: { danger_level: 'Extremo' }, ecology: {} }, 'Desierto', 'Extremo', 'Desierto'],
  ])('%s', (_, meta, habitat, danger, shownHabitat) => {
    const derived = withDerivedCard({ habitat }, meta, locations);
    expect((derived.meta.abilities as { danger_level: string }).danger_level).toBe(danger);
    expect(derived.row.habitat).toBe(shownHabitat);
  });
});

describe.skipIf(!harnessAvailable)('bestiary entries in the database', () => {
  let harness: HostHarness;
  let db: Database;

  beforeAll(async () => {
    harness = startHarness();
    db = await installAndOpenDb(harness);
    await db.execute("INSERT INTO novels (id, title) VALUES (1, 'Uno')");
  });
  afterAll(() => harness?.close());

  it('stores a new entry saved at once with its defaults', async () => {
    const { row, meta } = withDerivedCard({ name: 'Lobo' }, creatureMetaFrom({}), []);
    const id = await saveEntity(BESTIARY_KIND, { ...row, metadata: JSON.stringify(meta) }, 1);
    const [stored] = await db.select<Record<string, string>>('SELECT * FROM bestiary_flora WHERE id = $1', [id]);
    expect(stored.species_type).toBe('Criatura');
    const saved = JSON.parse(stored.metadata);
    expect(saved.abilities).toMatchObject({ threat_score: 1, danger_level: 'Bajo' });
    expect(saved.ecology).toMatchObject({ domestication: ['Salvaje'], locations: [] });
  });
});
