// Where the novel's lexicon words occur in a piece of manuscript text. The
// manuscript editor turns each match into a dotted underline that is also
// exempt from spell checking.

export interface LexiconMatch {
  /** Offset of the first character within the text. */
  from: number;
  /** `from` plus the length of the lexicon word. */
  to: number;
  word: string;
}

const REGEXP_SPECIALS = /[.*+?^${}()|[\]\\]/g;

export function escapeRegExp(word: string): string {
  return word.replace(REGEXP_SPECIALS, '\\$&');
}

/**
 * Case-insensitive, between word boundaries. Without the `u` flag `\b` only
 * knows A–Z, a–z, 0–9 and "_" as word characters, which is the rule: a word
 * beginning with "É" only matches where that side touches such a character.
 */
export function lexiconPattern(word: string): RegExp {
  return new RegExp(`\\b${escapeRegExp(word)}\\b`, 'gi');
}

/** Every match of every word, word by word in list order; overlaps are kept. */
export function findLexiconMatches(text: string, words: readonly string[]): LexiconMatch[] {
  const matches: LexiconMatch[] = [];
  for (const word of words) {
    if (word === '') continue;
    for (const match of text.matchAll(lexiconPattern(word))) {
      matches.push({ from: match.index, to: match.index + word.length, word });
    }
  }
  return matches;
}
