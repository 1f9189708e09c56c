import { Extension, type Editor } from '@tiptap/core';
import type { Node as ProseMirrorNode } from '@tiptap/pm/model';
import { Plugin, PluginKey, type EditorState } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import { findLexiconMatches, type LexiconMatch } from '../../world/lexiconHighlight';

export const LEXICON_TOOLTIP = 'Palabra en el Lexicón de la Obra';

const LEXICON_ATTRIBUTES = {
  class: 'lexicon-word',
  title: LEXICON_TOOLTIP,
  // Invented names are not misspellings.
  spellcheck: 'false',
};

interface LexiconState {
  words: readonly string[];
  /**
   * Matches per text node. Nodes are immutable and shared between document
   * versions, so after a keystroke only the edited paragraph's text is
   * searched again; a new word list starts a new cache.
   */
  matches: WeakMap<ProseMirrorNode, LexiconMatch[]>;
  decorations: DecorationSet;
}

export const lexiconPluginKey = new PluginKey<LexiconState>('lexiconHighlight');

function decorate(doc: ProseMirrorNode, words: readonly string[], cache: LexiconState['matches']): DecorationSet {
  if (words.length === 0) return DecorationSet.empty;
  const decorations: Decoration[] = [];
  doc.descendants((node, position) => {
    if (!node.isText) return;
    let matches = cache.get(node);
    if (!matches) {
      matches = findLexiconMatches(node.text ?? '', words);
      cache.set(node, matches);
    }
    for (const { from, to } of matches) {
      decorations.push(Decoration.inline(position + from, position + to, LEXICON_ATTRIBUTES));
    }
  });
  return DecorationSet.create(doc, decorations);
}

function lexiconState(doc: ProseMirrorNode, words: readonly string[]): LexiconState {
  const matches = new WeakMap<ProseMirrorNode, LexiconMatch[]>();
  return { words, matches, decorations: decorate(doc, words, matches) };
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
          init: (_config, state) => lexiconState(state.doc, initialWords),
          apply(tr, previous) {
            const words = tr.getMeta(lexiconPluginKey) as readonly string[] | undefined;
            if (words) return lexiconState(tr.doc, words);
            if (!tr.docChanged) return previous;
            return { ...previous, decorations: decorate(tr.doc, previous.words, previous.matches) };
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
