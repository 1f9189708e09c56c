// Chapter HTML from the editor turned into the blocks every exporter writes:
// paragraphs, headings, quotations, list items and scene breaks, each holding
// runs of text with the italics and bold the writer set. Line breaks stay
// inside their paragraph as "\n".

export interface Run {
  text: string;
  italic: boolean;
  bold: boolean;
}

export type Block =
  | { kind: 'paragraph'; runs: Run[]; align?: 'center' | 'right' | 'justify' }
  | { kind: 'heading'; level: number; runs: Run[] }
  | { kind: 'quote'; runs: Run[] }
  | { kind: 'item'; runs: Run[]; marker: string; depth: number; list: number; ordered: boolean }
  | { kind: 'scene' };

/** What a scene break (the editor's horizontal rule) prints as. */
export const SCENE_BREAK = '* * *';

interface Style {
  italic: boolean;
  bold: boolean;
}

interface ListContext {
  list: number;
  ordered: boolean;
  depth: number;
  counter: number;
}

interface Context {
  quote: boolean;
  item: ListContext | null;
  /** The marker of a list item, given to the first block the item yields. */
  pendingMarker: string | null;
  /** Text outside any block element: a line break ends the paragraph. */
  root: boolean;
}

const BLOCK_TAGS = new Set(['p', 'div', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'li', 'pre', 'section', 'article']);
const SKIPPED_TAGS = new Set(['script', 'style', 'head', 'title', 'template']);

/** Whether a block would print nothing. */
const isBlank = (runs: readonly Run[]) => runs.every((run) => run.text.trim() === '');

function alignOf(element: Element): 'center' | 'right' | 'justify' | undefined {
  const align = (element as HTMLElement).style?.textAlign || element.getAttribute('align') || '';
  return align === 'center' || align === 'right' || align === 'justify' ? align : undefined;
}

class BlockBuilder {
  readonly blocks: Block[] = [];
  private runs: Run[] = [];
  private lists = 0;

  private append(text: string, style: Style) {
    if (text === '') return;
    const last = this.runs.at(-1);
    if (last && last.italic === style.italic && last.bold === style.bold) last.text += text;
    else this.runs.push({ text, ...style });
  }

  /** Ends the text gathered so far as one block of the kind the context calls for. */
  private flush(context: Context, heading?: number, align?: 'center' | 'right' | 'justify') {
    const runs = this.runs;
    this.runs = [];
    // A line break closing a paragraph shows nothing.
    const last = runs.at(-1);
    if (last) last.text = last.text.replace(/\n+$/, '');
    if (isBlank(runs)) return;
    if (context.item) {
      const marker = context.pendingMarker ?? '';
      context.pendingMarker = null;
      const { list, ordered, depth } = context.item;
      this.blocks.push({ kind: 'item', runs, marker, depth, list, ordered });
    } else if (heading !== undefined) {
      this.blocks.push({ kind: 'heading', level: heading, runs });
    } else if (context.quote) {
      this.blocks.push({ kind: 'quote', runs });
    } else {
      this.blocks.push(align ? { kind: 'paragraph', runs, align } : { kind: 'paragraph', runs });
    }
  }

  walk(node: Node, context: Context, style: Style) {
    if (node.nodeType === 3) {
      // HTML collapses white space; the editor's text has it only where typed.
      this.append((node.nodeValue ?? '').replace(/[ \t\r\n\f]+/g, ' '), style);
      return;
    }
    if (node.nodeType !== 1) return;
    const element = node as Element;
    const tag = element.localName;
    if (SKIPPED_TAGS.has(tag)) return;

    if (tag === 'br') {
      if (context.root) this.flush(context);
      else this.append('\n', style);
      return;
    }
    if (tag === 'hr') {
      this.flush(context);
      this.blocks.push({ kind: 'scene' });
      return;
    }
    if (tag === 'ul' || tag === 'ol') {
      this.flush(context);
      const list: ListContext = {
        list: ++this.lists,
        ordered: tag === 'ol',
        depth: context.item ? context.item.depth + 1 : 0,
        counter: Number(element.getAttribute('start') ?? 1) || 1,
      };
      for (const child of Array.from(element.childNodes)) {
        this.walk(child, { ...context, item: list, root: false, pendingMarker: null }, style);
      }
      return;
    }
    if (tag === 'blockquote') {
      this.flush(context);
      this.walkChildren(element, { ...context, quote: true, root: false }, style);
      this.flush({ ...context, quote: true });
      return;
    }
    if (tag === 'li' && context.item) {
      this.flush(context);
      const item = context.item;
      const marker = item.ordered ? `${item.counter++}.` : '•';
      const inner: Context = { ...context, root: false, pendingMarker: marker };
      this.walkChildren(element, inner, style);
      this.flush(inner);
      return;
    }
    if (BLOCK_TAGS.has(tag)) {
      // A block inside a block ends the text before it, so no text is written twice.
      this.flush(context);
      const inner: Context = { ...context, root: false };
      this.walkChildren(element, inner, style);
      const heading = /^h([1-6])$/.exec(tag);
      this.flush(inner, heading ? Number(heading[1]) : undefined, alignOf(element));
      // The item's marker went to the first block; later blocks of the item carry none.
      context.pendingMarker = inner.pendingMarker;
      return;
    }
    const italic = style.italic || tag === 'em' || tag === 'i';
    const bold = style.bold || tag === 'strong' || tag === 'b';
    this.walkChildren(element, context, { italic, bold });
  }

  private walkChildren(element: Element, context: Context, style: Style) {
    for (const child of Array.from(element.childNodes)) this.walk(child, context, style);
  }

  finish(context: Context) {
    this.flush(context);
    return this.blocks;
  }
}

/** The blocks of one chapter's HTML, in document order. */
export function htmlToBlocks(html: string | null | undefined): Block[] {
  if (!html) return [];
  const body = new DOMParser().parseFromString(html, 'text/html').body;
  const builder = new BlockBuilder();
  const context: Context = { quote: false, item: null, pendingMarker: null, root: true };
  builder.walk(body, context, { italic: false, bold: false });
  return builder.finish(context);
}

/** The plain text of a block's runs. */
export function blockText(block: Block): string {
  if (block.kind === 'scene') return SCENE_BREAK;
  const text = block.runs.map((run) => run.text).join('');
  return block.kind === 'item' && block.marker ? `${block.marker} ${text}` : text;
}

/**
 * The chapter's paragraphs as plain text, one per block: a list item keeps
 * its bullet or number, a scene break reads "* * *", and a line break stays a
 * new line inside its paragraph.
 */
export function extractParagraphs(html: string | null | undefined): string[] {
  return htmlToBlocks(html).map(blockText);
}
