import { Extension, type Editor } from '@tiptap/core';
import type { Node as ProseMirrorNode } from '@tiptap/pm/model';
import { Plugin, PluginKey, type EditorState, type Transaction } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import { findLexiconMatches } from '../../world/lexiconHighlight';

export const LEXICON_TOOLTIP = 'Palabra en el Lexicón de la Obra';

const LEXICON_ATTRIBUTES = {
  class: 'lexicon-word',
  title: LEXICON_TOOLTIP,
  // Invented names are not misspellings.
  spellcheck: 'false',
};

interface LexiconState {
  words: readonly string[];
  decorations: DecorationSet;
}

export const lexiconPluginKey = new PluginKey<LexiconState>('lexiconHighlight');

/** The marks of one text block (matches never cross a text node, let alone a block). */
function blockDecorations(block: ProseMirrorNode, start: number, words: readonly string[]): Decoration[] {
  const decorations: Decoration[] = [];
  block.forEach((child, offset) => {
    if (!child.isText) return;
    const position = start + 1 + offset;
    for (const { from, to } of findLexiconMatches(child.text ?? '', words)) {
      decorations.push(Decoration.inline(position + from, position + to, LEXICON_ATTRIBUTES));
    }
  });
  return decorations;
}

function decorateAll(doc: ProseMirrorNode, words: readonly string[]): DecorationSet {
  if (words.length === 0) return DecorationSet.empty;
  const decorations: Decoration[] = [];
  doc.descendants((node, position) => {
    if (!node.isTextblock) return true;
    decorations.push(...blockDecorations(node, position, words));
    return false;
  });
  return DecorationSet.create(doc, decorations);
}

/** The ranges of the new document that a transaction touched. */
function changedRanges(tr: Transaction): Array<[number, number]> {
  const ranges: Array<[number, number]> = [];
  tr.mapping.maps.forEach((map, index) => {
    map.forEach((_oldStart, _oldEnd, newStart, newEnd) => {
      const later = tr.mapping.slice(index + 1);
      ranges.push([later.map(newStart, -1), later.map(newEnd, 1)]);
    });
  });
  return ranges;
}

/**
 * After an edit only the touched text blocks are searched again; the marks
 * of every other block just move with the text. On a long chapter this
 * keeps a keystroke from rebuilding thousands of marks.
 */
function redecorate(tr: Transaction, previous: DecorationSet, words: readonly string[]): DecorationSet {
  let decorations = previous.map(tr.mapping, tr.doc);
  const seen = new Set<number>();
  for (const [from, to] of changedRanges(tr)) {
    tr.doc.nodesBetween(Math.max(0, from), Math.min(tr.doc.content.size, to), (node, position) => {
      if (!node.isTextblock) return true;
      if (!seen.has(position)) {
        seen.add(position);
        decorations = decorations.remove(decorations.find(position, position + node.nodeSize));
        decorations = decorations.add(tr.doc, blockDecorations(node, position, words));
      }
      return false;
    });
  }
  return decorations;
}

/**
 * Marks the novel's lexicon words in the manuscript. The marks are
 * decorations: they change what is shown, never the document.
 */
export const LexiconHighlight = Extension.create<{ words: readonly string[] }>({
  name: 'lexiconHighlight',

  addOptions() {
    return { words: [] };
  },

  addProseMirrorPlugins() {
    const initialWords = this.options.words;
    return [
      new Plugin<LexiconState>({
        key: lexiconPluginKey,
        state: {
          init: (_config, state) => ({ words: initialWords, decorations: decorateAll(state.doc, initialWords) }),
          apply(tr, previous) {
            const words = tr.getMeta(lexiconPluginKey) as readonly string[] | undefined;
            if (words) return { words, decorations: decorateAll(tr.doc, words) };
            if (!tr.docChanged || previous.words.length === 0) return previous;
            return { ...previous, decorations: redecorate(tr, previous.decorations, previous.words) };
          },
        },
        props: {
          decorations: (state: EditorState) => lexiconPluginKey.getState(state)?.decorations,
        },
      }),
    ];
  },
});

/** Gives the highlight a new word list; the document and its undo history stay as they are. */
export function setLexiconWords(editor: Editor, words: readonly string[]): void {
  editor.view.dispatch(editor.state.tr.setMeta(lexiconPluginKey, words).setMeta('addToHistory', false));
}
