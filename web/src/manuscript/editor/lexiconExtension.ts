import { Extension, type Editor } from '@tiptap/core';
import type { Node as ProseMirrorNode } from '@tiptap/pm/model';
import { Plugin, PluginKey, type EditorState, type Transaction } from '@tiptap/pm/state';
import { Decoration, DecorationSet, type EditorView } from '@tiptap/pm/view';
import { findLexiconMatches } from '../../world/lexiconHighlight';

export const LEXICON_TOOLTIP = 'Palabra en el Lexicón de la Obra';

const LEXICON_ATTRIBUTES = {
  class: 'lexicon-word',
  title: LEXICON_TOOLTIP,
  // Invented names are not misspellings.
  spellcheck: 'false',
};

/** A range of document positions. */
export interface MarkedRange {
  from: number;
  to: number;
}

interface LexiconState {
  words: readonly string[];
  decorations: DecorationSet;
  /** The part of the document that carries marks; null: all of it. */
  range: MarkedRange | null;
}

export const lexiconPluginKey = new PluginKey<LexiconState>('lexiconHighlight');
// Meta of a transaction that moves the marked range (a MarkedRange or null).
const RANGE_META = 'lexiconHighlightRange';

/**
 * Before the view has told where the writer is looking, a chapter is marked
 * from its start up to here (a few screens of text); shorter chapters whole.
 */
const FIRST_RANGE = 20_000;
/** At least this much text is marked on either side of what is on screen. */
const MIN_MARGIN = 4_000;
/** Scrolling measures what is on screen again at most this often. */
const MEASURE_EVERY_MS = 100;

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

/** The marks of every text block that reaches into `range`. */
function decorateRange(doc: ProseMirrorNode, words: readonly string[], range: MarkedRange | null): DecorationSet {
  if (words.length === 0) return DecorationSet.empty;
  const decorations: Decoration[] = [];
  const from = range ? Math.max(0, range.from) : 0;
  const to = range ? Math.min(doc.content.size, range.to) : doc.content.size;
  doc.nodesBetween(from, to, (node, position) => {
    if (!node.isTextblock) return true;
    decorations.push(...blockDecorations(node, position, words));
    return false;
  });
  return DecorationSet.create(doc, decorations);
}

/** The ranges of the new document that a transaction touched. */
function changedRanges(tr: Transaction): MarkedRange[] {
  const ranges: MarkedRange[] = [];
  tr.mapping.maps.forEach((map, index) => {
    map.forEach((_oldStart, _oldEnd, newStart, newEnd) => {
      const later = tr.mapping.slice(index + 1);
      ranges.push({ from: later.map(newStart, -1), to: later.map(newEnd, 1) });
    });
  });
  return ranges;
}

/**
 * After an edit only the touched text blocks inside the marked range are
 * searched again; the marks of every other block just move with the text.
 * On a long chapter this keeps a keystroke from rebuilding thousands of marks.
 */
function redecorate(tr: Transaction, previous: LexiconState): LexiconState {
  const { words } = previous;
  const range = previous.range && { from: tr.mapping.map(previous.range.from, -1), to: tr.mapping.map(previous.range.to, 1) };
  let decorations = previous.decorations.map(tr.mapping, tr.doc);
  const seen = new Set<number>();
  for (const changed of changedRanges(tr)) {
    const from = Math.max(0, changed.from, range?.from ?? 0);
    const to = Math.min(tr.doc.content.size, changed.to, range?.to ?? Infinity);
    if (from > to) continue;
    tr.doc.nodesBetween(from, to, (node, position) => {
      if (!node.isTextblock) return true;
      if (!seen.has(position)) {
        seen.add(position);
        decorations = decorations.remove(decorations.find(position, position + node.nodeSize));
        decorations = decorations.add(tr.doc, blockDecorations(node, position, words));
      }
      return false;
    });
  }
  return { words, decorations, range };
}

function firstRange(doc: ProseMirrorNode): MarkedRange | null {
  return doc.content.size <= FIRST_RANGE ? null : { from: 0, to: FIRST_RANGE };
}

/** The nearest ancestor that scrolls, whose box is what can be seen of the text. */
function scrollBox(dom: HTMLElement): DOMRect {
  for (let element = dom.parentElement; element; element = element.parentElement) {
    const { overflowY } = getComputedStyle(element);
    if (overflowY === 'auto' || overflowY === 'scroll') return element.getBoundingClientRect();
  }
  return new DOMRect(0, 0, window.innerWidth, window.innerHeight);
}

/**
 * The document positions on screen: 'no layout' where the page lays nothing
 * out (then all of the text is marked), 'unknown' where the text is covered
 * or out of sight (then the marks stay where they are).
 */
function onScreen(view: EditorView): MarkedRange | 'no layout' | 'unknown' {
  const text = view.dom.getBoundingClientRect();
  if (text.width === 0 && text.height === 0) return 'no layout';
  const box = scrollBox(view.dom);
  const top = Math.max(text.top, box.top, 0);
  const bottom = Math.min(text.bottom, box.bottom, window.innerHeight);
  if (bottom <= top) return 'unknown';
  const left = text.left + text.width / 2;
  const first = view.posAtCoords({ left, top: top + 1 });
  const last = view.posAtCoords({ left, top: bottom - 1 });
  if (!first || !last) return 'unknown';
  return { from: Math.min(first.pos, last.pos), to: Math.max(first.pos, last.pos) };
}

/**
 * Where the marks go once `seen` is on screen: a chapter up to FIRST_RANGE
 * whole (null); a longer one from as much again as is seen, at least
 * MIN_MARGIN, before the screen to as much after it, so scrolling finds its
 * words marked. 'keep' when the current range still holds the screen with at
 * least half that margin on either side, and has not grown (a pasted or
 * restored text) past twice what it would be.
 */
export function nextMarkedRange(seen: MarkedRange, current: MarkedRange | null, size: number): MarkedRange | null | 'keep' {
  if (size <= FIRST_RANGE) return current === null ? 'keep' : null;
  const margin = Math.max(seen.to - seen.from, MIN_MARGIN);
  const wanted = { from: Math.max(0, seen.from - margin), to: Math.min(size, seen.to + margin) };
  if (
    current !== null &&
    (current.from <= 0 || current.from <= seen.from - margin / 2) &&
    (current.to >= size || current.to >= seen.to + margin / 2) &&
    current.to - current.from <= 2 * (wanted.to - wanted.from)
  ) {
    return 'keep';
  }
  return wanted;
}

/** Marks a new range of the document: what was marked outside it is dropped. */
export function setMarkedRange(view: EditorView, range: MarkedRange | null): void {
  view.dispatch(view.state.tr.setMeta(RANGE_META, range).setMeta('addToHistory', false));
}

/**
 * Follows the screen: on scrolling and resizing, at most every
 * MEASURE_EVERY_MS, the marked range moves to what is on screen.
 */
function followScreen(view: EditorView) {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const measure = () => {
    timer = null;
    if (view.isDestroyed) return;
    const state = lexiconPluginKey.getState(view.state);
    if (!state || state.words.length === 0) return;
    const seen = onScreen(view);
    if (seen === 'unknown') return;
    const next = seen === 'no layout' ? null : nextMarkedRange(seen, state.range, view.state.doc.content.size);
    if (next !== 'keep' && !(next === null && state.range === null)) setMarkedRange(view, next);
  };
  const schedule = () => {
    timer ??= setTimeout(measure, MEASURE_EVERY_MS);
  };
  const target = view.dom.ownerDocument;
  target.addEventListener('scroll', schedule, { capture: true, passive: true });
  window.addEventListener('resize', schedule, { passive: true });
  schedule();
  return {
    // A large change (a paste, a restored version) moves what is on screen.
    update(_view: EditorView, previous: EditorState) {
      if (Math.abs(view.state.doc.content.size - previous.doc.content.size) > MIN_MARGIN) schedule();
    },
    destroy() {
      target.removeEventListener('scroll', schedule, { capture: true });
      window.removeEventListener('resize', schedule);
      if (timer !== null) clearTimeout(timer);
    },
  };
}

/**
 * Marks the novel's lexicon words in the manuscript. The marks are
 * decorations: they change what is shown, never the document. On a long
 * chapter only the text on screen and a few screens around it carry them:
 * every mark splits the text in the page, and the engine's own typing and
 * the editor's view update both grow with the number of marks in it.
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
          init: (_config, state) => {
            const range = firstRange(state.doc);
            return { words: initialWords, range, decorations: decorateRange(state.doc, initialWords, range) };
          },
          apply(tr, previous) {
            const words = tr.getMeta(lexiconPluginKey) as readonly string[] | undefined;
            const range = tr.getMeta(RANGE_META) as MarkedRange | null | undefined;
            if (words || range !== undefined) {
              const next = { words: words ?? previous.words, range: range === undefined ? previous.range : range };
              return { ...next, decorations: decorateRange(tr.doc, next.words, next.range) };
            }
            if (!tr.docChanged || previous.words.length === 0) return previous;
            return redecorate(tr, previous);
          },
        },
        props: {
          decorations: (state: EditorState) => lexiconPluginKey.getState(state)?.decorations,
        },
        view: followScreen,
      }),
    ];
  },
});

/** Gives the highlight a new word list; the document and its undo history stay as they are. */
export function setLexiconWords(editor: Editor, words: readonly string[]): void {
  editor.view.dispatch(editor.state.tr.setMeta(lexiconPluginKey, words).setMeta('addToHistory', false));
}
