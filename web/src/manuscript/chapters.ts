import { getDb } from '../store/db';
import { safeParse } from '../store/json';
import { mockStorage, type Id, type StoredRecord } from '../store/mockStorage';

// The `chapters` rows of one novel: listing, creating, archiving and
// deleting from the workspace, and every write of the chapter editor.

export type ChapterStatus = 'draft' | 'published' | 'archived';

/** A chapter as the screens hold it: `characters` and `metadata` parsed. */
export interface Chapter {
  id: Id;
  novel_id: Id;
  title: string | null;
  content: string | null;
  summary: string | null;
  objective: string | null;
  location: string | null;
  characters: Id[];
  order_index: number | null;
  word_count: number | null;
  status: string | null;
  metadata: Record<string, unknown>;
  plotting_color: string | null;
  arc_name: string | null;
  tension_level: number | null;
  created_at?: string;
  updated_at?: string | null;
}

/** The fields the editor stores at once; each write also moves `updated_at`. */
export const CHAPTER_FIELDS = [
  'title',
  'summary',
  'objective',
  'location',
  'characters',
  'plotting_color',
  'arc_name',
  'tension_level',
  'status',
] as const;
export type ChapterField = (typeof CHAPTER_FIELDS)[number];

export function toChapter(row: Record<string, unknown>): Chapter {
  const characters = safeParse<unknown>(row.characters, []);
  const metadata = safeParse<unknown>(row.metadata, {});
  return {
    ...(row as unknown as Chapter),
    characters: Array.isArray(characters) ? (characters as Id[]) : [],
    metadata: metadata && typeof metadata === 'object' && !Array.isArray(metadata) ? (metadata as Record<string, unknown>) : {},
  };
}

/**
 * The index of a new chapter: one more than the chapters listed, not the
 * highest index plus one, so after a deletion two chapters may share an index.
 */
export function nextOrderIndex(listedChapters: number): number {
  return listedChapters + 1;
}

export function numberedChapterTitle(listedChapters: number): string {
  return `Capítulo ${listedChapters + 1}`;
}

/** Archiving toggles: an archived chapter comes back as a draft, whatever it was before. */
export function archiveToggle(status: string | null): ChapterStatus {
  return status === 'archived' ? 'draft' : 'archived';
}

/** The value as the column holds it: the character list as JSON text. */
function columnValue(field: ChapterField, value: unknown): unknown {
  return field === 'characters' ? JSON.stringify(value) : value;
}

/** The record as the fallback store keeps it: JSON columns as text, like the table. */
function storedChapter(chapter: Chapter): Record<string, unknown> {
  return { ...chapter, characters: JSON.stringify(chapter.characters), metadata: JSON.stringify(chapter.metadata) };
}

function findStored(novelId: Id, id: Id): StoredRecord | undefined {
  return mockStorage.getChapters(novelId).find((chapter) => String(chapter.id) === String(id));
}

function updateStored(novelId: Id, id: Id, changes: Record<string, unknown>): void {
  const existing = findStored(novelId, id);
  if (existing) mockStorage.saveChapter({ ...existing, ...changes });
}

/** The novel's chapters in list order; ties of `order_index` keep the table's row order. */
export async function loadChapters(novelId: Id): Promise<Chapter[]> {
  const db = await getDb();
  if (!db) return mockStorage.getChapters(novelId).map(toChapter);
  const rows = await db.select('SELECT * FROM chapters WHERE novel_id = $1 ORDER BY order_index ASC', [novelId]);
  return rows.map(toChapter);
}

/** Creates an empty draft chapter after the `listedChapters` shown, and returns it. */
export async function createChapter(novelId: Id, title: string, listedChapters: number): Promise<Chapter> {
  const orderIndex = nextOrderIndex(listedChapters);
  const db = await getDb();
  if (!db) {
    const saved = mockStorage.saveChapter({
      novel_id: novelId,
      title,
      content: '',
      summary: '',
      objective: '',
      location: '',
      characters: '[]',
      order_index: orderIndex,
      metadata: '{}',
      status: 'draft',
      word_count: 0,
    });
    return toChapter(saved);
  }
  await db.execute(
    'INSERT INTO chapters (novel_id, title, content, summary, objective, location, characters, order_index, metadata) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)',
    [novelId, title, '', '', '', '', '[]', orderIndex, '{}'],
  );
  const [row] = await db.select('SELECT * FROM chapters WHERE novel_id = $1 ORDER BY id DESC LIMIT 1', [novelId]);
  if (!row) throw new Error('The new chapter was not found after its insert');
  return toChapter(row);
}

export async function setChapterStatus(chapter: Chapter, status: ChapterStatus): Promise<void> {
  const db = await getDb();
  if (!db) return updateStored(chapter.novel_id, chapter.id, { status });
  await db.execute('UPDATE chapters SET status = $1 WHERE id = $2', [status, chapter.id]);
}

/** Deletes the chapter; its snapshots go with it (cascade, or by hand in the fallback store). */
export async function deleteChapter(chapter: Chapter): Promise<void> {
  const db = await getDb();
  if (!db) {
    for (const snapshot of mockStorage.getSnapshots(chapter.id)) mockStorage.deleteSnapshot(snapshot.id);
    mockStorage.deleteChapter(chapter.id);
    return;
  }
  await db.execute('DELETE FROM chapters WHERE id = $1', [chapter.id]);
}

/**
 * Stores one field of the open chapter at once. `chapter` already holds the
 * new value: the fallback store saves the whole chapter.
 */
export async function updateChapterField(chapter: Chapter, field: ChapterField): Promise<void> {
  if (!CHAPTER_FIELDS.includes(field)) throw new Error(`Not a chapter field: ${String(field)}`);
  const db = await getDb();
  if (!db) {
    mockStorage.saveChapter(storedChapter(chapter));
    return;
  }
  await db.execute(`UPDATE chapters SET ${field} = $1, updated_at = CURRENT_TIMESTAMP WHERE id = $2`, [
    columnValue(field, chapter[field]),
    chapter.id,
  ]);
}

export async function storeChapterText(chapter: Pick<Chapter, 'id' | 'novel_id'>, html: string, wordCount: number): Promise<void> {
  const db = await getDb();
  if (!db) return updateStored(chapter.novel_id, chapter.id, { content: html, word_count: wordCount });
  await db.execute('UPDATE chapters SET content = $1, word_count = $2, updated_at = CURRENT_TIMESTAMP WHERE id = $3', [
    html,
    wordCount,
    chapter.id,
  ]);
}

/** The notebook's own copy of the outline and the metadata holding the scratchpad. */
export interface Notebook {
  summary: string;
  metadata: Record<string, unknown>;
}

export async function loadNotebook(chapter: Pick<Chapter, 'id' | 'novel_id'>): Promise<Notebook> {
  const db = await getDb();
  const row = db
    ? (await db.select('SELECT summary, objective, metadata FROM chapters WHERE id = $1', [chapter.id]))[0]
    : findStored(chapter.novel_id, chapter.id);
  const { summary, metadata } = toChapter(row ?? {});
  return { summary: summary ?? '', metadata };
}

export function scratchpadOf(notebook: Notebook): string {
  const value = notebook.metadata.scratchpad;
  return typeof value === 'string' ? value : '';
}

// The notebook's writes leave `updated_at` alone: notes are not manuscript changes.

export async function storeNotebookSummary(chapter: Pick<Chapter, 'id' | 'novel_id'>, summary: string): Promise<void> {
  const db = await getDb();
  if (!db) return updateStored(chapter.novel_id, chapter.id, { summary });
  await db.execute('UPDATE chapters SET summary = $1 WHERE id = $2', [summary, chapter.id]);
}

export async function storeNotebookMetadata(
  chapter: Pick<Chapter, 'id' | 'novel_id'>,
  metadata: Record<string, unknown>,
): Promise<void> {
  const db = await getDb();
  if (!db) return updateStored(chapter.novel_id, chapter.id, { metadata: JSON.stringify(metadata) });
  await db.execute('UPDATE chapters SET metadata = $1 WHERE id = $2', [JSON.stringify(metadata), chapter.id]);
}
