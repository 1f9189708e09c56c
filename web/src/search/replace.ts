import { countWords } from '../manuscript/editor/wordCount';
import { getDb } from '../store/db';

// Replacing across a novel's chapters: every occurrence is listed first with
// its context, the writer unticks any, and the chosen ones are replaced in
// one transaction that first keeps each changed chapter as a snapshot.

export interface ReplaceOptions {
  wholeWord: boolean;
  matchCase: boolean;
}

export interface Occurrence {
  chapterId: number;
  chapterTitle: string;
  /** The chapter's revision when listed: a replacement refuses a chapter saved since. */
  revision: number;
  /** Its place among the chapter's occurrences, from 0. */
  index: number;
  before: string;
  match: string;
  after: string;
}

interface ChapterText {
  id: number;
  title: string | null;
  content: string | null;
  revision: number;
}

const CONTEXT_CHARS = 40;
const BLOCKS = new Set(['P', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'LI', 'BLOCKQUOTE', 'PRE', 'BR', 'HR']);

function pattern(find: string, options: ReplaceOptions): RegExp {
  const escaped = find.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const body = options.wholeWord ? `(?<![\\p{L}\\p{N}])${escaped}(?![\\p{L}\\p{N}])` : escaped;
  return new RegExp(body, options.matchCase ? 'gu' : 'giu');
}

function textNodes(root: Node): Text[] {
  const nodes: Text[] = [];
  const walker = root.ownerDocument!.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) nodes.push(node as Text);
  return nodes;
}

function parse(html: string): HTMLElement {
  return new DOMParser().parseFromString(`<body>${html}</body>`, 'text/html').body;
}

/** The words of stored chapter HTML, counted as the editor counts its document: blocks and breaks part words. */
export function htmlWordCount(html: string): number {
  let text = '';
  const walk = (node: Node) => {
    if (node.nodeType === Node.TEXT_NODE) text += node.nodeValue ?? '';
    node.childNodes.forEach(walk);
    if (node instanceof Element && BLOCKS.has(node.tagName)) text += ' ';
  };
  walk(parse(html));
  return countWords(text);
}

async function loadChapterTexts(novelId: number): Promise<ChapterText[]> {
  const db = await getDb();
  if (!db) return [];
  return db.select<ChapterText>(
    'SELECT id, title, content, revision FROM chapters WHERE novel_id = ? ORDER BY order_index, id',
    [novelId],
  );
}

/** Every occurrence of `find` in the novel's chapter texts, in reading order. */
export async function findOccurrences(novelId: number, find: string, options: ReplaceOptions): Promise<Occurrence[]> {
  if (find === '') return [];
  const found: Occurrence[] = [];
  for (const chapter of await loadChapterTexts(novelId)) {
    let index = 0;
    for (const node of textNodes(parse(chapter.content ?? ''))) {
      const text = node.nodeValue ?? '';
      for (const match of text.matchAll(pattern(find, options))) {
        const at = match.index;
        found.push({
          chapterId: chapter.id,
          chapterTitle: chapter.title ?? '',
          revision: chapter.revision,
          index: index++,
          before: text.slice(Math.max(0, at - CONTEXT_CHARS), at),
          match: match[0],
          after: text.slice(at + match[0].length, at + match[0].length + CONTEXT_CHARS),
        });
      }
    }
  }
  return found;
}

/** The key that names one occurrence in a set of chosen ones. */
export const occurrenceKey = (occurrence: Pick<Occurrence, 'chapterId' | 'index'>) =>
  `${occurrence.chapterId}:${occurrence.index}`;

function replaceChosen(html: string, chapterId: number, find: string, replacement: string, options: ReplaceOptions, chosen: ReadonlySet<string>) {
  const body = parse(html);
  let index = 0;
  let replaced = 0;
  for (const node of textNodes(body)) {
    node.nodeValue = (node.nodeValue ?? '').replace(pattern(find, options), (match) => {
      const key = occurrenceKey({ chapterId, index: index++ });
      if (!chosen.has(key)) return match;
      replaced += 1;
      return replacement;
    });
  }
  return { html: body.innerHTML, replaced };
}

export function replacementNote(find: string, replacement: string): string {
  return `Antes de reemplazar «${find}» por «${replacement}»`;
}

/**
 * Replaces the chosen occurrences (as findOccurrences listed them). Each changed chapter is first kept as a
 * snapshot named for the replacement, and its word count follows the new
 * text. All chapters change or none: a chapter written to since the
 * occurrences were listed makes the whole replacement fail. The number of
 * occurrences replaced.
 */
export async function replaceOccurrences(
  novelId: number,
  find: string,
  replacement: string,
  options: ReplaceOptions,
  occurrences: readonly Occurrence[],
): Promise<number> {
  const db = await getDb();
  if (!db || find === '' || occurrences.length === 0) return 0;
  const chosen = new Set(occurrences.map(occurrenceKey));
  const listedRevision = new Map(occurrences.map((occurrence) => [occurrence.chapterId, occurrence.revision]));
  const statements = [];
  let total = 0;
  for (const chapter of await loadChapterTexts(novelId)) {
    const { html, replaced } = replaceChosen(chapter.content ?? '', chapter.id, find, replacement, options, chosen);
    if (replaced === 0) continue;
    total += replaced;
    statements.push(
      {
        query: 'INSERT INTO chapter_snapshots (chapter_id, content, note) VALUES (?, ?, ?)',
        values: [chapter.id, chapter.content ?? '', replacementNote(find, replacement)],
      },
      {
        // Fails the whole batch (json() refuses the text 'changed') when the
        // chapter was saved since its occurrences were listed.
        query: "SELECT json(CASE WHEN revision = ? THEN '0' ELSE 'changed' END) FROM chapters WHERE id = ?",
        values: [listedRevision.get(chapter.id) ?? chapter.revision, chapter.id],
      },
      {
        query: 'UPDATE chapters SET content = ?, word_count = ?, revision = ?, updated_at = CURRENT_TIMESTAMP WHERE id = ?',
        values: [html, htmlWordCount(html), chapter.revision >= Number.MAX_SAFE_INTEGER ? 1 : chapter.revision + 1, chapter.id],
      },
    );
  }
  if (statements.length > 0) await db.batch(statements);
  return total;
}
