import { Editor, type Content } from '@tiptap/core';
import { afterEach, describe, expect, it } from 'vitest';
import { chapterExtensions } from './extensions';
import { countDocumentWords, countWords, documentText } from './wordCount';

let editor: Editor | undefined;

function parse(content: Content) {
  editor = new Editor({ extensions: chapterExtensions(), content });
  return editor.state.doc;
}

const paragraph = (text: string): Content => ({ type: 'doc', content: [{ type: 'paragraph', content: [{ type: 'text', text }] }] });

afterEach(() => editor?.destroy());

describe('countWords', () => {
  it.each([
    ['', 0],
    ['   ', 0],
    ['uno', 1],
    ['uno dos', 2],
    ['  uno   dos  ', 2],
    ['uno\tdos', 1],
    ['uno\u00a0dos', 1],
    ['uno\ndos', 1],
    ['«Hola»', 1],
    ['a—b', 1],
    ['a — b', 3],
  ])('%j has %i words', (text, words) => {
    expect(countWords(text)).toBe(words);
  });
});

describe('counting a chapter document', () => {
  it.each([
    ['empty chapter', '', 0],
    ['two paragraphs', '<p>uno</p><p>dos</p>', 2],
    // Parsed HTML collapses a tab into a blank; a typed tab stays in the text.
    ['a tab inside one paragraph', paragraph('uno\tdos'), 1],
    ['a non-breaking space', '<p>uno&nbsp;dos</p>', 1],
    ['a hard line break', '<p>uno<br>dos</p>', 2],
    ['a rule between paragraphs', '<p>uno</p><hr><p>dos</p>', 2],
    ['heading and list items', '<h1>Título</h1><ul><li><p>uno</p></li><li><p>dos</p></li></ul>', 3],
    ['marks inside a word', '<p>pala<strong>bra</strong> <em>otra</em></p>', 2],
    ['quotation and code', '<blockquote><p>dijo algo</p></blockquote><pre><code>x y</code></pre>', 4],
    ['Latin quotation marks and em dash', '<p>«Ven» —dijo—, y se fue—rápido</p>', 5],
    ['empty paragraphs between', '<p>uno</p><p></p><p></p><p>dos</p>', 2],
  ])('%s', (_name, content: Content, words) => {
    expect(countDocumentWords(parse(content))).toBe(words);
  });

  it('reads blocks and leaves with one blank each', () => {
    expect(documentText(parse('<p>uno<br>dos</p><hr><p>tres</p>'))).toBe('uno dos   tres');
  });

  it('keeps the whole-text count through edits that split, join and cross blocks', () => {
    const doc = parse('<h1>Título</h1><p>uno dos tres</p><ul><li><p>cuatro</p></li></ul><hr><p>cinco seis</p>');
    const current = editor as Editor;
    const wholeText = () => countWords(documentText(current.state.doc));
    expect(countDocumentWords(doc)).toBe(7);
    const edits: Array<() => void> = [
      () => current.chain().setTextSelection(18).insertContent(' siete').run(),
      () => current.chain().setTextSelection(13).splitBlock().run(),
      () => current.chain().setTextSelection(13).joinBackward().run(),
      () => current.chain().setTextSelection({ from: 4, to: 20 }).deleteSelection().run(),
      () => current.chain().setTextSelection(3).setHardBreak().insertContent('ocho').run(),
      () => current.commands.setContent('<p></p>'),
    ];
    for (const edit of edits) {
      edit();
      expect(countDocumentWords(current.state.doc)).toBe(wholeText());
    }
  });
});

