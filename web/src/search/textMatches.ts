/** One found word in a text, as code-unit offsets. */
export interface TextMatch {
  from: number;
  to: number;
}

function fold(text: string): { folded: string; origin: number[] } {
  let folded = '';
  const origin: number[] = [];
  for (let index = 0; index < text.length; index += 1) {
    const piece = text[index]!.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
    for (let k = 0; k < piece.length; k += 1) origin.push(index);
    folded += piece;
  }
  origin.push(text.length);
  return { folded, origin };
}

/** The searched words of what was typed, folded like the index folds them (no case, no accents). */
export function searchWords(typed: string): string[] {
  return fold(typed.normalize('NFC')).folded.split(/[^\p{L}\p{N}]+/u).filter((word) => word.length > 0);
}

/**
 * The words of `text` that start with one of `words`, as the index finds
 * them: whole words, accents and case ignored; each match runs to the end of its word.
 */
export function findTextMatches(text: string, words: readonly string[]): TextMatch[] {
  if (words.length === 0 || text.length === 0) return [];
  const { folded, origin } = fold(text);
  const matches: TextMatch[] = [];
  const pattern = /[\p{L}\p{N}]+/gu;
  for (let found = pattern.exec(folded); found; found = pattern.exec(folded)) {
    const word = found[0];
    if (words.some((searched) => word.startsWith(searched))) {
      matches.push({ from: origin[found.index]!, to: origin[found.index + word.length]! });
    }
  }
  return matches;
}
