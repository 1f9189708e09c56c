import { describe, expect, test } from 'vitest';
import { extractParagraphs, htmlToBlocks } from './blocks';
import { exportFileName, inChapterOrder } from './common';

describe('paragraph extraction', () => {
  test.each([
    ['white-space-only paragraphs are dropped', '<p>Hola</p><p> </p><p>mundo</p>', ['Hola', 'mundo']],
    ['plain text splits at line breaks', 'primera línea<br/>segunda línea<BR >tercera', ['primera línea', 'segunda línea', 'tercera']],
    ['a line break inside a paragraph keeps the words apart', '<p>uno<br>dos</p>', ['uno\ndos']],
    ['a nested paragraph is not written twice', '<div>antes<p>dentro</p>después</div>', ['antes', 'dentro', 'después']],
    ['list items keep their marker', '<ul><li><p>uno</p></li><li><p>dos</p></li></ul><ol start="3"><li>tres</li></ol>', ['• uno', '• dos', '3. tres']],
    ['a horizontal rule is a scene break', '<p>a</p><hr><p>b</p>', ['a', '* * *', 'b']],
    ['source line ends are spaces', '<p>una\n  frase</p>\n<p>otra</p>', ['una frase', 'otra']],
  ])('%s', (_name, html, paragraphs) => {
    expect(extractParagraphs(html)).toEqual(paragraphs);
  });

  test('italics, bold, quotations and headings are kept as such', () => {
    expect(htmlToBlocks('<h2>Título</h2><blockquote><p>Dijo <em>que <strong>no</strong></em>.</p></blockquote>')).toEqual([
      { kind: 'heading', level: 2, runs: [{ text: 'Título', italic: false, bold: false }] },
      {
        kind: 'quote',
        runs: [
          { text: 'Dijo ', italic: false, bold: false },
          { text: 'que ', italic: true, bold: false },
          { text: 'no', italic: true, bold: true },
          { text: '.', italic: false, bold: false },
        ],
      },
    ]);
  });
});

test.each([
  ['La sombra del faro', 'pdf', 'novel', 'La_sombra_del_faro_NOVEL.pdf'],
  ['Dos  espacios', 'docx', 'letter', 'Dos_espacios_LETTER.docx'],
  ['Libro  final', 'epub', undefined, 'Libro_final.epub'],
  ['Capítulo 1/2', 'pdf', undefined, 'Capítulo_1_2.pdf'],
] as const)('"%s" as %s is saved as %s', (title, extension, layout, name) => {
  expect(exportFileName(title, extension, layout)).toBe(name);
});

test('chapters go in order_index order, ties and unindexed rows keeping theirs', () => {
  const order = inChapterOrder([
    { title: 'c', order_index: 2 },
    { title: 'a', order_index: 1 },
    { title: 'b', order_index: 1 },
  ]).map((chapter) => chapter.title);
  expect(order).toEqual(['a', 'b', 'c']);
  expect(inChapterOrder<{ title: string; order_index?: number }>([{ title: 'x' }, { title: 'y' }]).map((chapter) => chapter.title)).toEqual(['x', 'y']);
});
