import type { Node as ProseMirrorNode } from '@tiptap/pm/model';

/**
 * The document's text as the counter reads it: a blank between blocks and a
 * blank for each leaf node (line break, rule), so words on either side of
 * them never run together.
 */
export function documentText(doc: ProseMirrorNode): string {
  return doc.textBetween(0, doc.content.size, ' ', ' ');
}

/**
 * Words are the non-empty pieces between blanks (U+0020 only). Tabs and
 * non-breaking spaces join words on purpose, so «palabra» or a—b count once.
 */
export function countWords(text: string): number {
  let words = 0;
  let inWord = false;
  // A scan instead of split(): no array of pieces on every keystroke.
  for (let i = 0; i < text.length; i++) {
    if (text.charCodeAt(i) === 0x20) {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      words++;
    }
  }
  return words;
}

// Words per top-level block. Nodes are immutable and an edit shares every
// untouched block with the document before it, so after a keystroke only the
// edited block is read again, not the whole chapter.
const blockWords = new WeakMap<ProseMirrorNode, number>();

/**
 * The same count as countWords(documentText(doc)): blocks are joined by a
 * blank, so no word runs from one top-level block into the next.
 */
export function countDocumentWords(doc: ProseMirrorNode): number {
  let total = 0;
  doc.forEach((block) => {
    let words = blockWords.get(block);
    if (words === undefined) {
      words = countWords(documentText(block));
      blockWords.set(block, words);
    }
    total += words;
  });
  return total;
}
