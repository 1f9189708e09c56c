import { jsPDF } from 'jspdf';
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
import { bundledFonts, fitsStandardFonts, pdfFonts, type Family, type FontLoader, type FontStyle, type PdfFonts } from './pdfFonts';

// PDF documents laid out here on jsPDF in millimetres from the top-left
// corner; a text's y is its baseline. Body text is Times (or DejaVu Serif),
// titles Helvetica (or DejaVu Sans) bold; lines are wrapped greedily at spaces.

/** Millimetres per point. */
const PT = 25.4 / 72;

interface Layout {
  width: number;
  height: number;
  margin: number;
  body: number;
  title: number;
  heading: number;
  advance: number;
  paragraph: number;
}

const LAYOUTS: Record<PageLayout, Layout> = {
  letter: { width: 215.9, height: 279.4, margin: 20, body: 12, title: 36, heading: 24, advance: 6.5, paragraph: 4 },
  novel: { width: 152.4, height: 228.6, margin: 25, body: 11, title: 28, heading: 20, advance: 5.5, paragraph: 3 },
};

const A4 = { width: 210, height: 297 };

interface Segment {
  text: string;
  style: FontStyle;
  width: number;
}

interface Line {
  segments: Segment[];
  width: number;
}

type Token = { kind: 'word'; segments: Segment[]; width: number } | { kind: 'space'; style: FontStyle } | { kind: 'break' };

const styleOf = (run: Pick<Run, 'bold' | 'italic'>): FontStyle =>
  run.bold ? (run.italic ? 'bolditalic' : 'bold') : run.italic ? 'italic' : 'normal';

function addToSegments(segments: Segment[], segment: Segment) {
  const last = segments.at(-1);
  if (last && last.style === segment.style) {
    last.text += segment.text;
    last.width += segment.width;
  } else {
    segments.push({ ...segment });
  }
}

/** Measures, wraps and draws text in one family and size. */
class Typesetter {
  private readonly widths = new Map<string, number>();

  constructor(
    private readonly doc: jsPDF,
    private readonly fonts: PdfFonts,
    readonly family: Family,
    readonly size: number,
  ) {}

  width(text: string, style: FontStyle): number {
    const key = `${style}\u0000${text}`;
    let width = this.widths.get(key);
    if (width === undefined) {
      this.fonts.use(this.doc, this.family, style);
      width = (this.doc.getStringUnitWidth(text) * this.size) / this.doc.internal.scaleFactor;
      this.widths.set(key, width);
    }
    return width;
  }

  private tokens(runs: readonly Run[]): Token[] {
    const tokens: Token[] = [];
    let word: Segment[] = [];
    const endWord = () => {
      if (word.length === 0) return;
      tokens.push({ kind: 'word', segments: word, width: word.reduce((sum, part) => sum + part.width, 0) });
      word = [];
    };
    for (const run of runs) {
      const style = styleOf(run);
      for (const piece of this.fonts.printable(run.text).split(/([ \n])/)) {
        if (piece === ' ' || piece === '\n') {
          endWord();
          tokens.push(piece === ' ' ? { kind: 'space', style } : { kind: 'break' });
        } else if (piece !== '') {
          addToSegments(word, { text: piece, style, width: this.width(piece, style) });
        }
      }
    }
    endWord();
    return tokens;
  }

  /** Lines no wider than `maxWidth`, broken at spaces; a word longer than a line is broken inside. */
  wrap(runs: readonly Run[], maxWidth: number): Line[] {
    const lines: Line[] = [];
    let line: Line = { segments: [], width: 0 };
    let space: FontStyle | null = null;
    const endLine = () => {
      lines.push(line);
      line = { segments: [], width: 0 };
    };
    const placeLong = (segments: readonly Segment[]) => {
      for (const segment of segments) {
        for (const char of segment.text) {
          const width = this.width(char, segment.style);
          if (line.width + width > maxWidth && line.segments.length > 0) endLine();
          addToSegments(line.segments, { text: char, style: segment.style, width });
          line.width += width;
        }
      }
    };
    for (const token of this.tokens(runs)) {
      if (token.kind === 'break') {
        endLine();
        space = null;
      } else if (token.kind === 'space') {
        space ??= token.style;
      } else {
        const gap = line.segments.length > 0 && space ? this.width(' ', space) : 0;
        if (line.segments.length > 0 && line.width + gap + token.width > maxWidth) {
          endLine();
        } else if (gap > 0) {
          addToSegments(line.segments, { text: ' ', style: space!, width: gap });
          line.width += gap;
        }
        if (line.segments.length === 0 && token.width > maxWidth) placeLong(token.segments);
        else {
          for (const segment of token.segments) addToSegments(line.segments, segment);
          line.width += token.width;
        }
        space = null;
      }
    }
    if (line.segments.length > 0 || lines.length === 0) lines.push(line);
    return lines;
  }

  /** Lines of one style, one under the other `advance` apart, in one call. */
  drawMany(texts: string[], style: FontStyle, x: number, y: number, advance: number) {
    this.doc.setFontSize(this.size);
    this.fonts.use(this.doc, this.family, style);
    this.doc.text(texts, x, y, { lineHeightFactor: advance / (this.size * PT) });
  }

  draw(line: Line, x: number, y: number) {
    this.doc.setFontSize(this.size);
    for (const segment of line.segments) {
      this.fonts.use(this.doc, this.family, segment.style);
      this.doc.text(segment.text, x, y);
      x += segment.width;
    }
  }
}

const plain = (text: string, bold = false): Run[] => [{ text, italic: false, bold }];

/** Where body text goes and when it needs a new page. */
interface Frame {
  left: number;
  width: number;
  advance: number;
  paragraph: number;
  /** Whether a line at baseline y no longer fits. */
  full(y: number): boolean;
  top: number;
}

/** One document being written: the page, the baseline and the fonts. */
class PdfWriter {
  y = 0;
  private numbered = new Set<number>();

  constructor(
    readonly doc: jsPDF,
    readonly fonts: PdfFonts,
    readonly pageWidth: number,
    readonly pageHeight: number,
  ) {}

  typesetter(family: Family, size: number) {
    return new Typesetter(this.doc, this.fonts, family, size);
  }

  get page(): number {
    return this.doc.getNumberOfPages();
  }

  newPage() {
    this.doc.addPage();
  }

  /** Draws wrapped lines one after the other from baseline `y`; returns the last baseline. */
  lines(setter: Typesetter, runs: readonly Run[], width: number, y: number, place: (line: Line) => number) {
    const lines = setter.wrap(runs, width);
    lines.forEach((line, index) => setter.draw(line, place(line), y + index * setter.size * 1.15 * PT));
    return y + (lines.length - 1) * setter.size * 1.15 * PT;
  }

  /** Body text, a block at a time, onto as many pages as it takes. */
  blocks(blocks: readonly Block[], frame: Frame, body: Typesetter, heading: Typesetter) {
    const line = (setter: Typesetter, text: Line, x: number, advance: number) => {
      if (frame.full(this.y)) {
        this.newPage();
        this.y = frame.top;
      }
      setter.draw(text, x, this.y);
      this.y += advance;
    };
    const paragraph = (runs: readonly Run[], indent: number, align?: string, setter = body, advance = frame.advance) => {
      const width = frame.width - 2 * indent;
      // Left-aligned lines of one style go to jsPDF together: its cost is per call.
      let pending = null as { style: FontStyle; texts: string[]; x: number; y: number } | null;
      const flush = () => {
        if (pending) setter.drawMany(pending.texts, pending.style, pending.x, pending.y, advance);
        pending = null;
      };
      for (const text of setter.wrap(runs, width)) {
        const free = width - text.width;
        const shift = align === 'center' ? free / 2 : align === 'right' ? free : 0;
        const x = frame.left + indent + shift;
        const single = text.segments.length === 1 && shift === 0 ? text.segments[0]! : null;
        if (!single) {
          flush();
          line(setter, text, x, advance);
          continue;
        }
        if (frame.full(this.y)) {
          flush();
          this.newPage();
          this.y = frame.top;
        }
        if (pending?.style !== single.style) {
          flush();
          pending = { style: single.style, texts: [], x, y: this.y };
        }
        pending.texts.push(single.text);
        this.y += advance;
      }
      flush();
      this.y += frame.paragraph;
    };
    for (const block of blocks) {
      switch (block.kind) {
        case 'paragraph':
          paragraph(block.runs, 0, block.align);
          break;
        case 'heading':
          this.y += frame.paragraph;
          paragraph(block.runs, 0, undefined, heading, frame.advance * 1.2);
          break;
        case 'quote':
          paragraph(block.runs, 10);
          break;
        case 'scene':
          paragraph(plain(SCENE_BREAK), 0, 'center');
          break;
        case 'item': {
          const indent = 7 * (block.depth + 1);
          const lines = body.wrap(block.runs, frame.width - indent);
          lines.forEach((text, index) => {
            if (index === 0 && block.marker) {
              const marker = plain(block.marker);
              if (frame.full(this.y)) {
                this.newPage();
                this.y = frame.top;
              }
              const markerLine = body.wrap(marker, indent)[0]!;
              body.draw(markerLine, frame.left + indent - markerLine.width - 2, this.y);
            }
            line(body, text, frame.left + indent, frame.advance);
          });
          this.y += frame.paragraph;
          break;
        }
      }
    }
  }

  /** The page count, centred at the foot of the current page, once per page. */
  pageNumber(size: number) {
    const page = this.page;
    if (this.numbered.has(page)) return;
    this.numbered.add(page);
    this.fonts.use(this.doc, 'serif', 'normal');
    this.doc.setFontSize(size);
    this.doc.text(String(page), this.pageWidth / 2, this.pageHeight - 10, { align: 'center' });
  }

  bytes(): Uint8Array<ArrayBuffer> {
    return new Uint8Array(this.doc.output('arraybuffer'));
  }
}

interface PreparedChapter {
  title: string;
  blocks: Block[];
}

function prepare(chapters: readonly ExportChapter[]): PreparedChapter[] {
  return inChapterOrder(chapters).map((chapter) => ({ title: chapter.title ?? '', blocks: htmlToBlocks(chapter.content) }));
}

function allText(texts: readonly string[], chapters: readonly PreparedChapter[]): string {
  const parts = [...texts];
  for (const chapter of chapters) {
    parts.push(chapter.title);
    for (const block of chapter.blocks) if (block.kind !== 'scene') for (const run of block.runs) parts.push(run.text);
  }
  return parts.join('');
}

async function openDocument(width: number, height: number, text: string, loadFonts: FontLoader) {
  const doc = new jsPDF({ unit: 'mm', format: [width, height], orientation: 'portrait', compress: true });
  const fonts = await pdfFonts(doc, !fitsStandardFonts(text), loadFonts);
  return new PdfWriter(doc, fonts, width, height);
}

export interface NovelPdfInput {
  novel: ExportNovel;
  chapters: readonly ExportChapter[];
  layout: PageLayout;
  options: ExportOptions;
  /** The cover as loaded; only drawn when the novel asks for one. */
  cover: Cover | null;
  author?: string;
  loadFonts?: FontLoader;
}

/** The novel as PDF bytes: a title page, then the chapters. */
export async function buildNovelPdf({ novel, chapters, layout, options, cover, author, loadFonts = bundledFonts }: NovelPdfInput) {
  const size = LAYOUTS[layout];
  const { width: W, height: H, margin: M } = size;
  const c = W - 2 * M;
  const prepared = prepare(chapters);
  const writer = await openDocument(W, H, allText([novel.title], prepared), loadFonts);
  const { doc } = writer;
  doc.setProperties({ title: novel.title, ...(author ? { author } : {}) });

  // Title page.
  const wantsCover = novel.includeCover && Boolean(novel.image);
  if (wantsCover && cover) {
    const ratio = cover.width / cover.height;
    let drawWidth = c;
    let drawHeight = c / ratio;
    if (drawHeight > 0.6 * H) {
      drawHeight = 0.6 * H;
      drawWidth = drawHeight * ratio;
    }
    doc.addImage(cover.bytes, cover.type === 'png' ? 'PNG' : 'JPEG', (W - drawWidth) / 2, 60, drawWidth, drawHeight);
  }
  const titleSetter = writer.typesetter('sans', size.title);
  writer.lines(titleSetter, plain(novel.title, true), c, wantsCover ? 40 : H / 3 - 20, (line) => (W - line.width) / 2);

  const body = writer.typesetter('serif', size.body);
  const innerHeading = writer.typesetter('serif', size.body * 1.2);
  const heading = writer.typesetter('sans', size.heading);
  const frame: Frame = {
    left: M,
    width: c,
    advance: size.advance,
    paragraph: size.paragraph,
    top: M,
    full: (y) => y + 10 > H - M,
  };
  for (const [index, chapter] of prepared.entries()) {
    // Without page breaks a chapter follows on the same page when its heading and a few lines fit.
    const headingHeight = heading.wrap(plain(chapter.title, true), c).length * size.heading * 1.15 * PT;
    const sharesPage = !options.pageBreaks && index > 0 && writer.y + 20 + headingHeight + 3 * size.advance < H - M;
    let baseline = 35;
    if (sharesPage) baseline = writer.y + 6 + size.heading * PT;
    else writer.newPage();
    const last = writer.lines(heading, plain(chapter.title, true), c, baseline, () => M);
    doc.setDrawColor(230, 230, 230);
    doc.line(M, last + 7, W - M, last + 7);
    writer.y = last + 20;
    writer.blocks(chapter.blocks, frame, body, innerHeading);
    if (options.pageNumbers) writer.pageNumber(9);
    options.onProgress?.(index + 1, prepared.length);
    await yieldToPage();
  }
  return writer.bytes();
}

export interface ChapterPdfInput {
  novelTitle: string;
  chapter: ExportChapter;
  loadFonts?: FontLoader;
}

/** One chapter on A4: its title, the novel and word count, a rule, the text. */
export async function buildChapterPdf({ novelTitle, chapter, loadFonts = bundledFonts }: ChapterPdfInput) {
  const { width: W, height: H } = A4;
  const [prepared] = prepare([chapter]);
  const meta = `${novelTitle} - Capítulo ${chapter.order_index ?? ''}`;
  const count = `Palabras: ${chapter.word_count ?? 0}`;
  const writer = await openDocument(W, H, allText([meta, count], [prepared!]), loadFonts);
  const { doc } = writer;
  doc.setProperties({ title: prepared!.title });

  const last = writer.lines(writer.typesetter('sans', 22), plain(prepared!.title, true), W - 40, 30, () => 20);
  const shift = last - 30;
  const small = writer.typesetter('sans', 10);
  doc.setTextColor(150);
  small.draw(small.wrap(plain(meta), Infinity)[0]!, 20, 40 + shift);
  small.draw(small.wrap(plain(count), Infinity)[0]!, 20, 45 + shift);
  doc.setTextColor(0);
  doc.setDrawColor(0);
  doc.line(20, 50 + shift, W - 20, 50 + shift);
  writer.y = 65 + shift;
  const frame: Frame = { left: 20, width: W - 40, advance: 6.5, paragraph: 4, top: 20, full: (y) => y > H - 20 };
  writer.blocks(prepared!.blocks, frame, writer.typesetter('serif', 12), writer.typesetter('serif', 14.4));
  return writer.bytes();
}

/** Builds the novel's PDF and hands it over; throws when it cannot be built. */
export async function exportNovelAsPDF(
  request: ExportNovel,
  chapters: readonly ExportChapter[],
  layout: PageLayout = 'letter',
  options: ExportOptions = DEFAULT_OPTIONS,
  author?: string,
): Promise<boolean> {
  const cover = request.includeCover ? await loadPrintableCover(request.image) : null;
  const bytes = await buildNovelPdf({ novel: request, chapters, layout, options, cover, author });
  handOff(exportFileName(request.title, 'pdf', layout), bytes, 'application/pdf');
  return true;
}

export async function exportChapterAsPDF(novelTitle: string, chapter: ExportChapter): Promise<void> {
  const bytes = await buildChapterPdf({ novelTitle, chapter });
  handOff(exportFileName(chapter.title, 'pdf'), bytes, 'application/pdf');
}
