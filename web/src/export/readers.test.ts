// Each exported format opened by the program a reader would use: epubcheck
// for books, LibreOffice for Word documents, pdftotext and pdfinfo for PDFs.
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { DEFAULT_OPTIONS } from './common';
import { buildEpub } from './epub';
import { CHAPTERS, NON_LATIN, NOVEL, PARAGRAPHS, tallCover } from './fixtures';
import { buildChapterPdf, buildNovelPdf } from './pdf';
import { fontsFromDisk, flat, pdfInfo, pdfText, readerFolder, type ReaderFolder } from './readers';
import { buildChapterDocx, buildNovelDocx } from './word';

// Java and LibreOffice start slowly on a loaded machine; this is room, not a speed test.
vi.setConfig({ testTimeout: 300_000 });

let folder: ReaderFolder;
beforeAll(() => {
  folder = readerFolder();
});
afterAll(() => folder.remove());

/** Asserts the paragraphs appear in the text in this order. */
function expectInOrder(text: string, paragraphs: readonly string[]) {
  const flatText = flat(text);
  let from = 0;
  for (const paragraph of paragraphs) {
    const at = flatText.indexOf(flat(paragraph), from);
    expect(at, `"${paragraph}" after position ${from} in:\n${flatText}`).toBeGreaterThanOrEqual(0);
    from = at + paragraph.length;
  }
}

function epubcheck(file: string): string {
  try {
    // The Debian package links the jar itself onto PATH; run it through java.
    return folder.run('java', ['-jar', '/usr/share/java/epubcheck.jar', file]);
  } catch (failure) {
    const { stdout, stderr } = failure as { stdout?: string; stderr?: string };
    throw new Error(`epubcheck refused ${file}:\n${stdout}\n${stderr}`);
  }
}

describe('EPUB books pass epubcheck', () => {
  test.each([
    ['a novel with cover, three chapters and every kind of text', 'full.epub', CHAPTERS, true],
    ['a novel without chapters or cover', 'empty.epub', [], false],
  ])('%s', async (_name, file, chapters, withCover) => {
    const bytes = await buildEpub({ novel: NOVEL, chapters, cover: withCover ? tallCover() : null, author: 'Ana & Luis' });
    const output = epubcheck(folder.write(file, bytes));
    expect(output).toContain('No errors or warnings detected');
  });

  test('the package names the author, language, real cover type and one identifier per novel', async () => {
    const opf = async (novel: typeof NOVEL) => {
      const file = folder.write(`opf-${novel.id}.epub`, await buildEpub({ novel, chapters: CHAPTERS, cover: tallCover(), author: 'Ana & Luis' }));
      return folder.run('unzip', ['-p', file, 'OEBPS/content.opf']);
    };
    const first = await opf(NOVEL);
    expect(first).toContain('<dc:creator opf:role="aut">Ana &amp; Luis</dc:creator>');
    expect(first).toContain('<dc:language>es-MX</dc:language>');
    expect(first).toContain('href="Images/cover.png" media-type="image/png"');
    const id = /<dc:identifier id="BookId">([^<]+)</.exec(first)?.[1];
    expect(id).toMatch(/^urn:uuid:[0-9a-f-]{36}$/);
    expect(await opf(NOVEL)).toContain(id);
    expect(await opf({ ...NOVEL, id: 8 })).not.toContain(id);
  });
});

describe('Word documents open in LibreOffice', () => {
  test('novel and chapter documents hold every paragraph; italics, page breaks and the cover proportions survive', async () => {
    const novel = folder.write(
      'novel.docx',
      await buildNovelDocx({ novel: NOVEL, chapters: CHAPTERS, layout: 'novel', options: DEFAULT_OPTIONS, cover: tallCover() }),
    );
    const chapter = folder.write('chapter.docx', await buildChapterDocx(NOVEL.title, CHAPTERS[2]!));
    folder.run('libreoffice', ['--headless', `-env:UserInstallation=file://${folder.dir}/lo`, '--convert-to', 'pdf', '--outdir', folder.dir, novel, chapter]);

    const novelText = pdfText(folder, `${folder.dir}/novel.pdf`);
    expectInOrder(novelText, [NOVEL.title, 'Uno & el faro', ...PARAGRAPHS]);
    expectInOrder(pdfText(folder, `${folder.dir}/chapter.pdf`), ['Dos <sin> nombre', NON_LATIN, 'Segundo punto']);
    // 6 × 9 in pages.
    expect(pdfInfo(folder, `${folder.dir}/novel.pdf`).pages[0]).toEqual([432, 648]);

    const xml = folder.run('unzip', ['-p', novel, 'word/document.xml']);
    expect(xml).toMatch(/<w:r><w:rPr><w:i\/><w:iCs\/><\/w:rPr><w:t xml:space="preserve">muy oscura<\/w:t><\/w:r>/);
    expect(xml).toMatch(/<w:b\/><w:bCs\/><\/w:rPr><w:t xml:space="preserve">Nunca más.<\/w:t>/);
    expect(xml.match(/<w:pageBreakBefore\/>/g)).toHaveLength(3);
    // 20 × 40 pixels fitted into 380 × 540: 270 × 540 at 9525 EMU a pixel.
    expect(xml).toContain(`<wp:extent cx="${270 * 9525}" cy="${540 * 9525}"/>`);
  });
});

describe('PDF documents read back with poppler', () => {
  test.each([
    ['letter', [612, 792]],
    ['novel', [432, 648]],
  ] as const)('the %s layout gives every paragraph in order on pages of %j points', async (layout, size) => {
    const bytes = await buildNovelPdf({
      novel: NOVEL,
      chapters: CHAPTERS,
      layout,
      options: DEFAULT_OPTIONS,
      cover: tallCover(),
      loadFonts: fontsFromDisk,
    });
    const file = folder.write(`novel-${layout}.pdf`, bytes);
    const { pages } = pdfInfo(folder, file);
    expect(pages.length).toBeGreaterThanOrEqual(4);
    for (const page of pages) expect(page).toEqual(size);
    const text = pdfText(folder, file);
    expectInOrder(text, [NOVEL.title, 'Uno & el faro', ...PARAGRAPHS]);
    // The emoji is no glyph of the fonts: one replacement mark, nothing garbled around it.
    expect(flat(text)).toContain(`${NON_LATIN} \ufffd al final.`);
  });

  test('a chapter on A4 with a title too long for one line', async () => {
    const title = 'Un título de capítulo tan largo que de ninguna manera cabe en una sola línea de la página';
    const bytes = await buildChapterPdf({ novelTitle: NOVEL.title, chapter: { ...CHAPTERS[1]!, title }, loadFonts: fontsFromDisk });
    const file = folder.write('chapter.pdf', bytes);
    expect(pdfInfo(folder, file).pages[0]?.map(Math.round)).toEqual([595, 842]);
    const text = pdfText(folder, file);
    // Wrapped: the title comes back whole, over more than one line.
    expectInOrder(text, [title, `${NOVEL.title} - Capítulo 1`, 'Palabras: 14', ...PARAGRAPHS.slice(0, 4)]);
    expect(text.split('\n').some((line) => line.trim() === title)).toBe(false);
  });
});
