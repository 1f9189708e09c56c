import { describe, expect, it } from 'vitest';
import { findLexiconMatches } from './lexiconHighlight';

const spans = (text: string, words: string[]) =>
  findLexiconMatches(text, words).map(({ from, to }) => text.slice(from, to));

describe('lexicon matches', () => {
  it.each<[string, string[], string[]]>([
    ['Zarek.', ['Zarek'], ['Zarek']],
    ['ZAREK grita', ['Zarek'], ['ZAREK']],
    ['los Zareks', ['Zarek'], []],
    ['_Zarek', ['Zarek'], []],
    ['Zarek2', ['Zarek'], []],
    ['el Élfico antiguo', ['Élfico'], []],
    ['hablaba Élfico', ['Élfico'], []],
    ['xÉlfico', ['Élfico'], ['Élfico']],
    ['usa C++ a diario', ['C++'], []],
    ['usa C++x', ['C++'], ['C++']],
    ['C+ y C++', ['C+'], []],
    ['a.b y axb', ['a.b'], ['a.b']],
    ['(ver) y ver', ['(ver)'], []],
    ['x(ver)y', ['(ver)'], ['(ver)']],
    ['Zarek y Lira; zarek', ['Zarek', 'Lira'], ['Zarek', 'zarek', 'Lira']],
    ['Alto Mar', ['Alto Mar', 'Mar'], ['Alto Mar', 'Mar']],
    ['nada aquí', [], []],
  ])('%j with %j', (text, words, expected) => {
    expect(spans(text, words)).toEqual(expected);
  });

  it('marks the length of the word from the start of each match', () => {
    expect(findLexiconMatches('Zarek, ZAREK', ['zarek'])).toEqual([
      { from: 0, to: 5, word: 'zarek' },
      { from: 7, to: 12, word: 'zarek' },
    ]);
  });

  it('ignores an empty word instead of matching everywhere', () => {
    expect(findLexiconMatches('texto', [''])).toEqual([]);
  });
});
