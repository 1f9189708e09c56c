import { Editor } from '@tiptap/core';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { chapterExtensions } from './extensions';
import {
  LEXICON_TOOLTIP,
  LexiconHighlight,
  lexiconPluginKey,
  nextMarkedRange,
  setLexiconWords,
  setMarkedRange,
} from './lexiconExtension';
import { insertLatinQuotes, insertTypography, selectedText } from './typography';

let editor: Editor | undefined;

function open(content: string, words: readonly string[] = []): Editor {
  editor = new Editor({
    element: document.createElement('div'),
    extensions: chapterExtensions([LexiconHighlight.configure({ words })]),
    content,
  });
  return editor;
}

const marked = (target: Editor) =>
  [...target.view.dom.querySelectorAll('.lexicon-word')].map((element) => element.textContent);

const markRanges = (target: Editor) =>
  (lexiconPluginKey.getState(target.state)?.decorations.find() ?? [])
    .map(({ from, to }) => [from, to, target.state.doc.textBetween(from, to)])
    .sort((a, b) => Number(a[0]) - Number(b[0]));

afterEach(() => {
  editor?.destroy();
  vi.useRealTimers();
});

describe('the lexicon highlight in the manuscript', () => {
  it('marks each match with the tooltip and without spell checking', () => {
    const target = open('<p>Zarek. ZAREK y los Zareks; el Élfico antiguo</p>', ['Zarek', 'Élfico']);
    expect(marked(target)).toEqual(['Zarek', 'ZAREK']);
    const mark = target.view.dom.querySelector('.lexicon-word');
    expect(mark?.getAttribute('title')).toBe(LEXICON_TOOLTIP);
    expect(mark?.getAttribute('spellcheck')).toBe('false');
  });

  it('follows the text as it changes', () => {
    const target = open('<p>nada</p>', ['Lira']);
    target.commands.insertContentAt(target.state.doc.content.size - 1, ' y Lira');
    expect(marked(target)).toEqual(['Lira']);
  });

  it('after each kind of edit, marks exactly what a fresh reading of the text marks', () => {
    const target = open('<p>Zarek y Lira.</p><p>Otra Lira aquí.</p><p>Nada.</p>', ['Zarek', 'Lira']);
    const edits: Array<(editor: Editor) => unknown> = [
      (editor) => editor.commands.insertContentAt(6, 's'), // Zarek → Zareks
      (editor) => editor.commands.deleteRange({ from: 6, to: 7 }), // back to Zarek
      (editor) => editor.commands.insertContentAt(editor.state.doc.content.size - 2, ' Zarek'),
      (editor) => editor.chain().setTextSelection(4).splitBlock().run(), // "Zar" | "ek y Lira."
      (editor) => editor.chain().setTextSelection(5).joinBackward().run(),
      (editor) => editor.commands.deleteRange({ from: 1, to: 17 }),
      (editor) => editor.commands.setContent('<p>Lira</p><h2>Zarek</h2>'),
    ];
    for (const edit of edits) {
      edit(target);
      const fresh = open(target.getHTML(), ['Zarek', 'Lira']);
      expect(markRanges(target)).toEqual(markRanges(fresh));
      fresh.destroy();
      editor = target;
    }
  });

  it('takes a new word list without changing the document or its undo history', () => {
    const target = open('<p>Zarek y Lira</p>', ['Zarek']);
    const before = target.state.doc;
    setLexiconWords(target, ['Zarek', 'Lira']);
    expect(target.state.doc).toBe(before);
    expect(marked(target)).toEqual(['Zarek', 'Lira']);
    expect(target.can().undo()).toBe(false);
    setLexiconWords(target, []);
    expect(marked(target)).toEqual([]);
  });
});

describe('the lexicon highlight on a long chapter', () => {
  // 400 paragraphs of some 60 characters: 24,000 positions, past what is marked whole.
  const longChapter = Array.from({ length: 400 }, (_, i) => `<p>Párrafo ${i} donde Zarek mira el mar y Lira calla.</p>`).join('');
  /** The paragraphs (by number) that carry at least one mark. */
  const markedParagraphs = (target: Editor) => {
    const numbers = new Set<number>();
    for (const [from] of markRanges(target)) numbers.add(Number(/\d+/.exec(target.state.doc.resolve(Number(from)).parent.textContent)?.[0]));
    return [...numbers].sort((a, b) => a - b);
  };
  /** Position of the start of paragraph `n`. */
  const paragraphAt = (target: Editor, n: number) => {
    let position = 0;
    for (let i = 0; i < n; i++) position += target.state.doc.child(i).nodeSize;
    return position;
  };
  const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

  it('marks the paragraphs reaching into the marked range and no others, as the range moves and the text changes', () => {
    const target = open(longChapter, ['Zarek', 'Lira']);
    const firstScreens = markedParagraphs(target);
    expect(firstScreens[0]).toBe(0);
    expect(firstScreens.length).toBeLessThan(400);

    setMarkedRange(target.view, { from: paragraphAt(target, 200) + 3, to: paragraphAt(target, 210) + 3 });
    expect(markedParagraphs(target)).toEqual(range(200, 210));
    expect(markRanges(target).every(([, , text]) => text === 'Zarek' || text === 'Lira')).toBe(true);

    // Typing inside the range marks what a fresh reading marks there.
    target.commands.insertContentAt(paragraphAt(target, 205) + 1, 'Lira ');
    expect(markRanges(target).filter(([, , text]) => text === 'Lira')).toHaveLength(12);
    // Text typed far away stays unmarked until it is on screen.
    target.commands.insertContentAt(paragraphAt(target, 20) + 1, 'Zarek ');
    expect(markedParagraphs(target)).toEqual(range(200, 210));
    // Paragraphs inserted before the range move it along with its text.
    target.commands.insertContentAt(0, '<p>nuevo Zarek</p><p>otro</p>');
    expect(markedParagraphs(target)).toEqual(range(200, 210));

    setMarkedRange(target.view, null);
    // Every numbered paragraph, and the new one (no number).
    expect(markedParagraphs(target)).toHaveLength(401);
    expect(target.can().undo()).toBe(true);
  });

  it.each<[string, Parameters<typeof nextMarkedRange>, ReturnType<typeof nextMarkedRange>]>([
    ['a short chapter is marked whole', [{ from: 100, to: 900 }, null, 15_000], 'keep'],
    ['a chapter that became short is marked whole again', [{ from: 100, to: 900 }, { from: 0, to: 5_000 }, 15_000], null],
    ['a long one around the screen, at least 4,000 either side', [{ from: 50_000, to: 53_000 }, null, 90_000], { from: 46_000, to: 57_000 }],
    ['as much again as is seen when more is seen', [{ from: 50_000, to: 60_000 }, null, 90_000], { from: 40_000, to: 70_000 }],
    ['up to the ends of the chapter', [{ from: 1_000, to: 3_000 }, null, 90_000], { from: 0, to: 7_000 }],
    ['kept while the screen has half the margin on either side', [{ from: 50_000, to: 53_000 }, { from: 47_500, to: 55_500 }, 90_000], 'keep'],
    ['moved once it has less', [{ from: 50_000, to: 53_000 }, { from: 48_500, to: 60_000 }, 90_000], { from: 46_000, to: 57_000 }],
    ['narrowed once a pasted text made it twice too large', [{ from: 50_000, to: 53_000 }, { from: 20_000, to: 80_000 }, 90_000], { from: 46_000, to: 57_000 }],
  ])('%s', (_name, args, expected) => {
    expect(nextMarkedRange(...args)).toEqual(expected);
  });
});

describe('typography inserts', () => {
  /** "ho|la": the cursor inside the word. */
  const insideWord = () => {
    const target = open('<p>hola</p>');
    target.commands.setTextSelection(3);
    return target;
  };

  it.each([
    ['em dash', (target: Editor) => insertTypography(target, '—'), 'ho—la', 'ho—'],
    ['ellipsis', (target: Editor) => insertTypography(target, '…'), 'ho…la', 'ho…'],
    ['Latin quotes', insertLatinQuotes, 'ho« »la', 'ho« '],
  ])('%s inside a word', (_name, insert, text, beforeCursor) => {
    const target = insideWord();
    insert(target);
    expect(target.state.doc.textContent).toBe(text);
    const { from, empty } = target.state.selection;
    expect(empty).toBe(true);
    expect(target.state.doc.textBetween(0, from)).toBe(beforeCursor);
  });

  it('reads a selection over two paragraphs as one text with a blank', () => {
    const target = open('<p>  uno</p><p>dos  </p>');
    target.commands.selectAll();
    expect(selectedText(target.state)).toBe('uno dos');
  });
});

describe('the chapter document', () => {
  it.each([
    ['<h2>Fin</h2>', '<h2>Fin</h2><p></p>'],
    ['<ul><li><p>x</p></li></ul>', '<ul><li><p>x</p></li></ul><p></p>'],
    ['<blockquote><p>x</p></blockquote>', '<blockquote><p>x</p></blockquote><p></p>'],
    ['<p>x</p><hr>', '<p>x</p><hr><p></p>'],
    ['<p>x</p>', '<p>x</p>'],
  ])('always ends with a paragraph: %s', (html, expected) => {
    const target = open('');
    target.commands.setContent(html);
    expect(target.getHTML()).toBe(expected);
  });

  // Mod is Ctrl outside macOS; keys as the browser reports them (Shift gives capitals).
  it.each<[string, KeyboardEventInit, string]>([
    ['Mod-B bold', { key: 'b', keyCode: 66, ctrlKey: true }, '<p><strong>uno</strong></p>'],
    ['Mod-I italic', { key: 'i', keyCode: 73, ctrlKey: true }, '<p><em>uno</em></p>'],
    ['Mod-U underline', { key: 'u', keyCode: 85, ctrlKey: true }, '<p><u>uno</u></p>'],
    ['Mod-Shift-S strike', { key: 'S', keyCode: 83, ctrlKey: true, shiftKey: true }, '<p><s>uno</s></p>'],
    ['Mod-E inline code', { key: 'e', keyCode: 69, ctrlKey: true }, '<p><code>uno</code></p>'],
    ['Mod-Alt-2 heading', { key: '2', keyCode: 50, ctrlKey: true, altKey: true }, '<h2>uno</h2><p></p>'],
    ['Mod-Shift-E centre', { key: 'E', keyCode: 69, ctrlKey: true, shiftKey: true }, '<p style="text-align: center;">uno</p>'],
    ['Mod-Shift-B quotation', { key: 'B', keyCode: 66, ctrlKey: true, shiftKey: true }, '<blockquote><p>uno</p></blockquote><p></p>'],
  ])('%s', (_name, key, html) => {
    const target = open('<p>uno</p>');
    target.commands.selectAll();
    target.view.dom.dispatchEvent(new KeyboardEvent('keydown', { ...key, bubbles: true, cancelable: true }));
    expect(target.getHTML()).toBe(html);
  });

  it('keeps alignment as an inline style', () => {
    const target = open('<p>x</p>');
    target.commands.setTextAlign('justify');
    expect(target.getHTML()).toBe('<p style="text-align: justify;">x</p>');
  });

  it('turns a typed web address into a link that opens in a new window', () => {
    const target = open('<p></p>');
    target.commands.insertContent('ver https://ejemplo.com ');
    const link = target.view.dom.querySelector('a');
    expect(link?.getAttribute('href')).toBe('https://ejemplo.com');
    expect(link?.getAttribute('target')).toBe('_blank');
  });

  it('groups changes less than 500 ms apart into one undo step and keeps at least 100 steps', () => {
    vi.useFakeTimers();
    const target = open('<p></p>');
    const type = (text: string, after: number) => {
      vi.advanceTimersByTime(after);
      target.commands.insertContent(text);
    };
    type('a', 1000);
    type('b', 499);
    type('c', 501);
    target.commands.undo();
    expect(target.state.doc.textContent).toBe('ab');
    target.commands.undo();
    expect(target.state.doc.textContent).toBe('');

    // The history trims its oldest steps in small batches once past 100.
    for (let step = 0; step < 130; step++) type('x', 600);
    let undone = 0;
    while (target.can().undo()) {
      target.commands.undo();
      undone++;
    }
    expect(undone).toBeGreaterThanOrEqual(100);
    expect(undone).toBeLessThan(130);
    expect(target.state.doc.textContent).toBe('x'.repeat(130 - undone));
  });
});
