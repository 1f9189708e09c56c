import { Editor } from '@tiptap/core';
import { afterEach, describe, expect, it } from 'vitest';
import { documentHtml } from './chapterHtml';
import { chapterExtensions } from './extensions';
import { LexiconHighlight } from './lexiconExtension';

let editor: Editor | undefined;
afterEach(() => editor?.destroy());

const FIXTURE = [
  '<h1 style="text-align: center">El faro de <em>Zarek</em></h1>',
  '<p style="text-align: justify">Zarek dijo «ven» —y se fue— a <a href="https://example.com/?a=1&amp;b=&quot;2&quot;">la costa</a>.</p>',
  '<p><strong>negrita <em>y cursiva</em></strong> <u>subrayado</u> <s>tachado</s> <code>x &lt; y &amp;&amp; z</code></p>',
  '<ul><li><p>uno Zarek</p></li><li><p>dos<br>tres</p></li></ul>',
  '<ol start="3"><li><p>cuatro</p><ul><li><p>anidado</p></li></ul></li></ol>',
  '<blockquote><p>cita con\u00a0espacio fijo y \t tabulador</p></blockquote>',
  '<pre><code class="language-js">const a = "<b>";\n  return a;</code></pre>',
  '<hr>',
  '<h3>Zarek</h3>',
  '<p></p>',
].join('');

function open(content: string): Editor {
  editor = new Editor({
    element: document.createElement('div'),
    extensions: chapterExtensions([LexiconHighlight.configure({ words: ['Zarek'] })]),
    content,
  });
  return editor;
}

describe('the chapter HTML written block by block', () => {
  it('is byte for byte the editor’s own HTML, through edits that reuse, split, join and replace blocks', () => {
    const target = open(FIXTURE);
    const edits: Array<(editor: Editor) => unknown> = [
      () => undefined,
      (e) => e.commands.insertContentAt(3, 'x'),
      (e) => e.chain().setTextSelection(30).toggleBold().insertContent('fuerte').run(),
      (e) => e.chain().setTextSelection(20).splitBlock().run(),
      (e) => e.chain().setTextSelection(21).joinBackward().run(),
      (e) => e.chain().setTextSelection(40).setTextAlign('right').run(),
      (e) => e.commands.insertContentAt(e.state.doc.content.size, '<p>nuevo &amp; «final»</p>'),
      // The first two blocks go; the third becomes the first.
      (e) => e.commands.deleteRange({ from: 1, to: e.state.doc.child(0).nodeSize + e.state.doc.child(1).nodeSize + 1 }),
      (e) => e.chain().setTextSelection(2).toggleHeading({ level: 2 }).run(),
      (e) => e.commands.setContent('<p>otra cosa</p>'),
    ];
    for (const edit of edits) {
      edit(target);
      expect(documentHtml(target.state.doc)).toBe(target.getHTML());
    }
  });

  it('reads an empty chapter as the editor does', () => {
    const target = open('');
    expect(documentHtml(target.state.doc)).toBe(target.getHTML());
  });
});
