import { describe, expect, it } from 'vitest';
import { accentColour, detailScore, globalDetail, locationMetaFrom, mapPoint, parentChoices, radarDescription, worldDensity } from './locations';

const DESCRIPTIONS = ['a', 'b', 'c', 'd', 'e'];

describe('location scores', () => {
  it.each([
    ['a new named location', { name: 'Puerto', type: 'Región' }, 33],
    ['nothing filled', { name: '', type: '' }, 0],
    ['an empty tag text does not count', { name: 'P', type: 'Región', metadata: { geography: { climate: '' } } }, 33],
    [
      'every slot',
      { name: 'P', type: 'Ciudad', metadata: { geography: { climate: 'Árido', terrain: 'Pantano', sensory: { colors: 'ocre' } }, society: { government: 'Imperio' } } },
      100,
    ],
    ['unreadable metadata counts as defaults', { name: 'P', type: 'Región', metadata: '{oops' }, 33],
  ])('detail score of %s', (_, row, score) => {
    expect(detailScore(row)).toBe(score);
  });

  it('averages the detail scores, 0 without locations', () => {
    expect(globalDetail([])).toBe(0);
    expect(globalDetail([{ name: 'A', type: 'Región' }, { name: '', type: '' }])).toBe(17);
  });

  it.each([
    ['without milestones: 2 of 8', {}, 25],
    ['an empty milestone list adds an empty slot: 2 of 9', { lore: { milestones: [] } }, 22],
    ['a milestone and a scent: 4 of 9', { lore: { milestones: [{ id: 1 }] }, geography: { sensory: { scent: 'sal' } } }, 44],
  ])('world density %s', (_, stored, expected) => {
    expect(worldDensity('P', 'Región', locationMetaFrom(stored))).toBe(expected);
  });

  it.each([
    [0, 'a'],
    [20, 'a'],
    [21, 'b'],
    [84, 'e'],
    [100, 'e'],
  ])('radar value %i reads %j', (value, text) => {
    expect(radarDescription(DESCRIPTIONS, value)).toBe(text);
  });
});

describe('the location sheet rules', () => {
  it('merges stored groups over the defaults, keeps the notes and drops unknown keys', () => {
    const meta = locationMetaFrom({ geography: { climate: 'Gélido' }, notes: 'secreto', stray: 1 });
    expect(meta.geography).toMatchObject({ climate: 'Gélido', terrain: '', resources_radar: { natural: 50, safety: 50, tech: 50, population: 50 } });
    expect([meta.notes, meta.stray, (meta.society as { accessibility: string }).accessibility]).toEqual(['secreto', undefined, 'Público']);
  });

  it.each([
    ['a faction with a primary colour', [{ id: 4, name: 'F', metadata: '{"colors":{"primary":"#ff0000"}}' }], '#ff0000'],
    ['a faction without colours', [{ id: 4, name: 'F', metadata: '{}' }], '#3b82f6'],
    ['no such faction', [], '#3b82f6'],
  ])('accent colour with %s', (_, factions, colour) => {
    expect(accentColour(locationMetaFrom({ society: { faction_id: 4 } }), factions)).toBe(colour);
  });

  it('offers as parent neither the location itself nor anything inside it', () => {
    const locations = [
      { id: 1, name: 'Mundo', parent_id: null },
      { id: 2, name: 'Reino', parent_id: 1 },
      { id: 3, name: 'Ciudad', parent_id: 2 },
      { id: 4, name: 'Otro', parent_id: null },
    ];
    expect(parentChoices(locations, 2).map((location) => location.id)).toEqual([1, 4]);
    expect(parentChoices(locations, undefined)).toHaveLength(4);
  });
});

describe('pinning on the world map', () => {
  const box = { left: 100, top: 50, width: 400, height: 200 };
  it.each([
    ['the centre at zoom 1', { x: 300, y: 150 }, { zoom: 1, pan: { x: 0, y: 0 } }, { x: 50, y: 50 }],
    ['the centre at zoom 3', { x: 300, y: 150 }, { zoom: 3, pan: { x: 0, y: 0 } }, { x: 50, y: 50 }],
    ['a quarter of the width at zoom 2', { x: 200, y: 150 }, { zoom: 2, pan: { x: 0, y: 0 } }, { x: 37.5, y: 50 }],
    ['the centre with the map panned 100 px right', { x: 300, y: 150 }, { zoom: 1, pan: { x: 100, y: 0 } }, { x: 25, y: 50 }],
  ])('%s', (_, pointer, view, point) => {
    expect(mapPoint(pointer, box, view)).toEqual(point);
  });
});
