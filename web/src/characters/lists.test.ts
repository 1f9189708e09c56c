import { describe, expect, it } from 'vitest';
import {
  accessoryList,
  addUnique,
  commitAccessory,
  makeOriginal,
  newAttribute,
  newTrait,
  toggleLinkedNovel,
  typeAccessories,
  updateAt,
  withoutIndex,
} from './lists';

describe('tags', () => {
  it.each([
    [['a'], '  b ', ['a', 'b']],
    [['a'], 'a', ['a']],
    [['a'], '   ', ['a']],
    [[], 'Líder', ['Líder']],
  ])('%j plus %j is %j', (tags, text, expected) => {
    expect(addUnique(tags, text)).toEqual(expected);
  });

  it('removes by position', () => {
    expect(withoutIndex(['a', 'b', 'c'], 1)).toEqual(['a', 'c']);
  });
});

describe('accessories', () => {
  it.each([
    [['x'], ['x']],
    ['anillo, , capa ,', ['anillo', 'capa']],
    ['', []],
    [undefined, []],
  ])('reads %j as %j', (stored, expected) => {
    expect(accessoryList(stored)).toEqual(expected);
  });

  it.each([
    [[], 'anil', [], 'anil'],
    [[], 'anillo,', ['anillo'], ''],
    [['capa'], ' capa , parche,, cicatriz, ojo', ['capa', 'parche', 'cicatriz'], ' ojo'],
  ])('typing into %j: %j leaves %j and field %j', (entries, typed, expectedEntries, field) => {
    expect(typeAccessories(entries, typed)).toEqual({ entries: expectedEntries, field });
  });

  it.each([
    [['a'], ' b ', ['a', 'b']],
    [['a'], 'a', ['a']],
    [['a'], '', ['a']],
  ])('committing %j with %j gives %j and clears the field', (entries, field, expected) => {
    expect(commitAccessory(entries, field)).toEqual({ entries: expected, field: '' });
  });
});

describe('linked novels', () => {
  it.each([
    [[2, 3], 3, [2]],
    [[2], 3, [2, 3]],
    [['2'], 2, []],
  ])('toggling in %j the novel %j gives %j', (linked, id, expected) => {
    expect(toggleLinkedNovel(linked, id)).toEqual(expected);
  });

  it.each([
    ['swaps a linked novel with the home novel', { novel_id: 1, secondary_novels: [2, 3] }, 3, { novel_id: 3, secondary_novels: [2, 1] }],
    ['adds no home novel when there was none', { novel_id: null, secondary_novels: [2] }, 2, { novel_id: 2, secondary_novels: [] }],
    ['does not list the old home twice', { novel_id: 1, secondary_novels: [1, 2] }, 2, { novel_id: 2, secondary_novels: [1] }],
  ])('"Hacer Original" %s', (_, links, newHome, expected) => {
    expect(makeOriginal(links, newHome)).toEqual(expected);
  });
});

describe('new entries', () => {
  it('makes traits and attributes with time-stamped ids', () => {
    expect(newTrait(42)).toEqual({ id: 't42', name: 'Nuevo Rasgo', secondaryName: 'Opuesto', value: 0, type: 'scale' });
    expect(newAttribute(42)).toEqual({ id: 'attr_42', name: 'Nuevo Atributo', value: '' });
  });

  it('changes one element of a list', () => {
    expect(updateAt([{ a: 1 }, { a: 2 }], 1, { a: 5 })).toEqual([{ a: 1 }, { a: 5 }]);
  });
});
