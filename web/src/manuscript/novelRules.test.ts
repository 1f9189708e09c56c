import { describe, expect, it } from 'vitest';
import { categoryBadge } from './dashboardData';
import { formFromNovel, novelInputFromForm, EMPTY_NOVEL_FORM } from './novelForm';
import { distinctSagas, splitTags, toggleCategory } from './novels';
import { progressPercent } from './progress';
import { parseStoredTime } from './dates';

describe('splitTags', () => {
  it.each([
    ['a, , b  ', ['a', 'b']],
    ['  Futurista,Cyberpunk ,  Acción ', ['Futurista', 'Cyberpunk', 'Acción']],
    [',,, ', []],
    ['', []],
    ['una sola', ['una sola']],
  ])('%j → %j', (text, tags) => {
    expect(splitTags(text)).toEqual(tags);
  });
});

describe('toggleCategory', () => {
  it('keeps the order of choosing and removes a label chosen again', () => {
    const steps = ['Drama', 'Fantasía', 'Drama', 'Terror'];
    const seen = steps.reduce<string[][]>((states, label) => [...states, toggleCategory(states.at(-1) ?? [], label)], []);
    expect(seen).toEqual([['Drama'], ['Drama', 'Fantasía'], ['Fantasía'], ['Fantasía', 'Terror']]);
  });

  it('does not change the list it was given', () => {
    const chosen = ['Drama'];
    toggleCategory(chosen, 'Romance');
    expect(chosen).toEqual(['Drama']);
  });
});

describe('distinctSagas', () => {
  it('lists each named saga once, skipping empty and missing names', () => {
    expect(distinctSagas(['Ciclo', null, '', 'Ecos', 'Ciclo', undefined])).toEqual(['Ciclo', 'Ecos']);
  });
});

describe('novel form', () => {
  it.each([
    ['switch off', { isSaga: false, sagaName: 'Ciclo' }, null],
    ['switch on without a name', { isSaga: true, sagaName: '' }, ''],
    ['switch on with a name', { isSaga: true, sagaName: 'Ciclo' }, 'Ciclo'],
  ])('stores the saga for %s', (_case, saga, stored) => {
    expect(novelInputFromForm({ ...EMPTY_NOVEL_FORM, title: 'T', ...saga }).saga).toBe(stored);
  });

  it('fills the form for editing: tags joined, the switch on only for a named saga', () => {
    const form = formFromNovel({ title: 'Obra', tags: ['a', 'b'], saga: 'Ciclo', categories: ['Drama'], image: null });
    expect(form).toEqual({ ...EMPTY_NOVEL_FORM, title: 'Obra', tags: 'a, b', isSaga: true, sagaName: 'Ciclo', categories: ['Drama'] });
    expect(formFromNovel({ title: 'Obra', saga: '' }).isSaga).toBe(false);
  });

  it('passes the tags on split and trimmed', () => {
    expect(novelInputFromForm({ ...EMPTY_NOVEL_FORM, title: 'T', tags: ' x ,, y ' }).tags).toEqual(['x', 'y']);
  });
});

describe('progressPercent', () => {
  it.each([
    [0, 1000, 0],
    [250, 1000, 25],
    [1000, 1000, 100],
    [5000, 1000, 100],
    [-10, 1000, 0],
    [10, 0, 0],
    [Number.NaN, 1000, 0],
  ])('%d words of %d → %d %%', (words, goal, percent) => {
    expect(progressPercent(words, goal)).toBe(percent);
  });
});

describe('categoryBadge', () => {
  it.each([
    [null, 'General'],
    [undefined, 'General'],
    ['[]', ''],
    ['["Terror","Drama"]', 'Terror'],
    [['Romance'], 'Romance'],
  ])('%j → %j', (categories, badge) => {
    expect(categoryBadge(categories)).toBe(badge);
  });
});

describe('parseStoredTime', () => {
  it('reads the database time as UTC and ISO text as it is', () => {
    expect(parseStoredTime('2026-05-04 23:30:00')?.toISOString()).toBe('2026-05-04T23:30:00.000Z');
    expect(parseStoredTime('2026-05-04T10:00:00.000Z')?.toISOString()).toBe('2026-05-04T10:00:00.000Z');
    expect(parseStoredTime('')).toBeNull();
    expect(parseStoredTime('nonsense')).toBeNull();
  });
});
