import { describe, expect, it } from 'vitest';
import { filterCast, filterCharacterPage, isSynchronised } from './filters';
import type { CharacterRow } from './types';

const characters: CharacterRow[] = [
  { id: 1, name: 'Aria', role: 'Villano', novel_id: 1, novel_title: 'El Norte' },
  { id: 2, name: 'Bran', role: null, novel_id: 2, novel_title: 'Mar de Sal' },
  { id: 3, name: 'Cora', role: 'Protagonista', novel_id: 2, novel_title: 'Mar de Sal' },
];

describe('the character page list', () => {
  it.each([
    ['', '', [1, 2, 3]],
    ['ARIA', '', [1]],
    ['villa', '', [1]],
    ['mar de', '', [2, 3]],
    ['', '2', [2, 3]],
    ['norte', '2', []],
    ['cora', '2', [3]],
    ['zzz', '', []],
  ])('search %j with novel %j shows %j', (search, novel, ids) => {
    expect(filterCharacterPage(characters, search, novel).map((c) => c.id)).toEqual(ids);
  });
});

describe('the cast panel list', () => {
  it.each([
    ['', [1, 2, 3]],
    ['r', [1, 2, 3]],
    ['BR', [2]],
    ['villano', []],
  ])('search %j shows %j', (search, ids) => {
    expect(filterCast(characters, search).map((c) => c.id)).toEqual(ids);
  });

  it.each([
    ['[4]', true],
    ['[]', false],
    ['', false],
    [null, false],
    ['{oops', false],
  ])('secondary_novels %j is synchronised: %s', (value, expected) => {
    expect(isSynchronised({ secondary_novels: value })).toBe(expected);
  });
});
