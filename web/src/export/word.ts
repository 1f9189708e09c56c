import {
  AlignmentType,
  Document,
  Footer,
  HeadingLevel,
  ImageRun,
  LineRuleType,
  Packer,
  PageNumber,
  Paragraph,
  TextRun,
  type ISectionOptions,
} from 'docx';
import { htmlToBlocks, SCENE_BREAK, type Block, type Run } from './blocks';
import {
  DEFAULT_OPTIONS,
  exportFileName,
  handOff,
  inChapterOrder,
  yieldToPage,
  type ExportChapter,
  type ExportNovel,
  type ExportOptions,
  type PageLayout,
} from './common';
import { loadPrintableCover, type Cover } from './cover';

// Word documents (WordprocessingML) through the docx library: a title,
// chapter headings in heading styles, and the chapter text with its italics,
// bold, quotations, lists and scene breaks.

const DOCX_TYPE = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';

type Centimetres = `${number}cm`;

interface WordLayout {
  width: Centimetres;
  height: Centimetres;
  after: number;
  line: number;
}

const LAYOUTS: Record<PageLayout, WordLayout> = {
  letter: { width: '21.59cm', height: '27.94cm', after: 200, line: 360 },
  novel: { width: '15.24cm', height: '22.86cm', after: 120, line: 320 },
};

/** The box a cover is fitted into, in pixels. */
const COVER_BOX = { width: 380, height: 540 };

/** Runs with line breaks as Word breaks inside the paragraph. */
function textRuns(runs: readonly Run[]): TextRun[] {
  return runs.flatMap((run) =>
    run.text.split('\n').map(
      (text, index) =>
        new TextRun({ text, italics: run.italic || undefined, bold: run.bold || undefined, break: index > 0 ? 1 : undefined }),
    ),
  );
}

const HEADINGS = [HeadingLevel.HEADING_3, HeadingLevel.HEADING_4, HeadingLevel.HEADING_5, HeadingLevel.HEADING_6];

/** The chapter text's paragraphs, spaced as the layout says. */
function bodyParagraphs(blocks: readonly Block[], after: number, line: number): Paragraph[] {
  const spacing = { after, line, lineRule: LineRuleType.AUTO };
  return blocks.map((block) => {
    switch (block.kind) {
      case 'paragraph': {
        const alignment =
          block.align === 'center' ? AlignmentType.CENTER : block.align === 'right' ? AlignmentType.RIGHT : block.align === 'justify' ? AlignmentType.JUSTIFIED : undefined;
        return new Paragraph({ spacing, alignment, children: textRuns(block.runs) });
      }
      case 'heading':
        // Below the chapter's own heading level, so the document outline stays chapter-first.
        return new Paragraph({ heading: HEADINGS[Math.min(block.level, 4) - 1], spacing, children: textRuns(block.runs) });
      case 'quote':
        return new Paragraph({ spacing, indent: { left: 720, right: 720 }, children: textRuns(block.runs) });
      case 'scene':
        return new Paragraph({ spacing, alignment: AlignmentType.CENTER, children: [new TextRun(SCENE_BREAK)] });
      case 'item': {
        const left = 360 * (block.depth + 2);
        const marker = block.marker ? [new TextRun(`${block.marker}\t`)] : [];
        return new Paragraph({ spacing, indent: { left, hanging: block.marker ? 360 : 0 }, children: [...marker, ...textRuns(block.runs)] });
      }
    }
  });
}

/** The cover scaled, keeping its proportions, to fit the cover box. */
export function coverExtent(cover: Pick<Cover, 'width' | 'height'>) {
  const scale = Math.min(COVER_BOX.width / cover.width, COVER_BOX.height / cover.height);
  return { width: Math.round(cover.width * scale), height: Math.round(cover.height * scale) };
}

function pageNumberFooter() {
  return new Footer({
    children: [new Paragraph({ alignment: AlignmentType.CENTER, children: [new TextRun({ children: [PageNumber.CURRENT] })] })],
  });
}

async function pack(sections: ISectionOptions[], title: string, creator?: string): Promise<Uint8Array<ArrayBuffer>> {
  const document = new Document({ title, ...(creator ? { creator } : {}), sections });
  return new Uint8Array(await Packer.toArrayBuffer(document));
}

export interface NovelWordInput {
  novel: ExportNovel;
  chapters: readonly ExportChapter[];
  layout: PageLayout;
  options: ExportOptions;
  cover: Cover | null;
  author?: string;
}

export async function buildNovelDocx({ novel, chapters, layout, options, cover, author }: NovelWordInput) {
  const size = LAYOUTS[layout];
  const children: Paragraph[] = [];
  if (novel.includeCover && cover) {
    children.push(
      new Paragraph({
        alignment: AlignmentType.CENTER,
        spacing: { before: 400, after: 800 },
        children: [new ImageRun({ type: cover.type === 'png' ? 'png' : 'jpg', data: cover.bytes, transformation: coverExtent(cover) })],
      }),
    );
  }
  children.push(
    new Paragraph({
      heading: HeadingLevel.HEADING_1,
      alignment: AlignmentType.CENTER,
      spacing: { before: 2400, after: 1200 },
      children: [new TextRun(novel.title)],
    }),
  );
  const ordered = inChapterOrder(chapters);
  for (const [index, chapter] of ordered.entries()) {
    if (!options.pageBreaks) children.push(new Paragraph({ children: [new TextRun({ break: 1 })] }));
    children.push(
      new Paragraph({
        heading: HeadingLevel.HEADING_2,
        alignment: AlignmentType.LEFT,
        spacing: { before: 400, after: 400 },
        pageBreakBefore: options.pageBreaks,
        children: [new TextRun(chapter.title ?? '')],
      }),
      ...bodyParagraphs(htmlToBlocks(chapter.content), size.after, size.line),
    );
    options.onProgress?.(index + 1, ordered.length);
    await yieldToPage();
  }
  const edge: Centimetres = '2.54cm';
  const margin = { top: edge, bottom: edge, left: edge, right: edge, header: 708, footer: 708, gutter: 0 };
  return pack(
    [
      {
        properties: { page: { size: { width: size.width, height: size.height }, margin } },
        ...(options.pageNumbers ? { footers: { default: pageNumberFooter() } } : {}),
        children,
      },
    ],
    novel.title,
    author,
  );
}

export async function buildChapterDocx(novelTitle: string, chapter: ExportChapter) {
  const children = [
    new Paragraph({
      heading: HeadingLevel.HEADING_1,
      alignment: AlignmentType.CENTER,
      spacing: { after: 200 },
      children: [new TextRun(chapter.title ?? '')],
    }),
    new Paragraph({
      alignment: AlignmentType.CENTER,
      spacing: { after: 400 },
      children: [new TextRun({ text: `${novelTitle} - Capítulo ${chapter.order_index ?? ''}`, bold: true, color: '666666' })],
    }),
    ...bodyParagraphs(htmlToBlocks(chapter.content), 200, 360),
  ];
  const margin = { top: 1440, bottom: 1440, left: 1440, right: 1440, header: 708, footer: 708, gutter: 0 };
  return pack([{ properties: { page: { size: { width: 11906, height: 16838 }, margin } }, children }], chapter.title ?? '');
}

/** Builds the novel's Word document and hands it over; false (logged) when it cannot be built. */
export async function exportNovelAsWord(
  request: ExportNovel,
  chapters: readonly ExportChapter[],
  layout: PageLayout = 'letter',
  options: ExportOptions = DEFAULT_OPTIONS,
  author?: string,
): Promise<boolean> {
  try {
    const cover = request.includeCover ? await loadPrintableCover(request.image) : null;
    const bytes = await buildNovelDocx({ novel: request, chapters, layout, options, cover, author });
    handOff(exportFileName(request.title, 'docx', layout), bytes, DOCX_TYPE);
    return true;
  } catch (error) {
    console.error('Full Word Export Error:', error);
    return false;
  }
}

export async function exportChapterAsWord(novelTitle: string, chapter: ExportChapter): Promise<void> {
  try {
    handOff(exportFileName(chapter.title, 'docx'), await buildChapterDocx(novelTitle, chapter), DOCX_TYPE);
  } catch (error) {
    console.error('Word Export Error:', error);
    throw error;
  }
}
