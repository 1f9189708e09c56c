import { getDb, type Database } from '../store/db';
import { safeParse } from '../store/json';
import { mockStorage, type Id, type StoredRecord } from '../store/mockStorage';
import { goalReachedStatement, writingActivityStatement } from './goals/writingActivity';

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
  /** Changes with every write of the text; a text save names the one it was based on. */
  revision?: number | null;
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
    const id = String(chapter.id);
    const kept = mockStorage.getEdges(chapter.novel_id).filter((edge) => String(edge.source) !== id && String(edge.target) !== id);
    mockStorage.saveEdges(chapter.novel_id, kept);
    return;
  }
  // The plot board's connections name chapters by id as text; they go with the chapter.
  await db.batch([
    { query: 'DELETE FROM plot_edges WHERE novel_id = $1 AND (source = $2 OR target = $2)', values: [chapter.novel_id, String(chapter.id)] },
    { query: 'DELETE FROM chapters WHERE id = $1', values: [chapter.id] },
  ]);
}

export type ChapterFieldChanges = { [F in ChapterField]?: Chapter[F] };

/** Stores changed fields of a chapter with one statement; they leave the text and its revision alone. */
export async function storeChapterFields(chapter: Pick<Chapter, 'id' | 'novel_id'>, changes: ChapterFieldChanges): Promise<void> {
  const fields = Object.keys(changes) as ChapterField[];
  for (const field of fields) {
    if (!CHAPTER_FIELDS.includes(field)) throw new Error(`Not a chapter field: ${String(field)}`);
  }
  if (fields.length === 0) return;
  const values = fields.map((field) => columnValue(field, changes[field]));
  const db = await getDb();
  if (!db) return updateStored(chapter.novel_id, chapter.id, Object.fromEntries(fields.map((field, i) => [field, values[i]])));
  const assignments = fields.map((field, i) => `${field} = $${i + 1}`).join(', ');
  await db.execute(`UPDATE chapters SET ${assignments}, updated_at = CURRENT_TIMESTAMP WHERE id = $${fields.length + 1}`, [
    ...values,
    chapter.id,
  ]);
}

export interface TextSave {
  html: string;
  wordCount: number;
  /** Words gained over the count last stored, recorded together with the text. */
  wordsWritten: number;
  /** The revision the text was based on. */
  revision: number;
}

export interface StoredText {
  /** The chapter's revision now. */
  revision: number;
  /** Another writer had stored a different text meanwhile; it was kept as a snapshot. */
  conflict: boolean;
  /** Set when the words of this save reached today's goal: the streak now. */
  goalStreak?: number;
}

const conflictDate = new Intl.DateTimeFormat('es', { dateStyle: 'medium', timeStyle: 'short' });

export function conflictSnapshotNote(when: Date): string {
  return `Conflicto de guardado — versión de otra ventana, ${conflictDate.format(when)}`;
}

/** A revision no other write has made: a random whole number, exact as a JavaScript number. */
function nextRevision(previous: number): number {
  const [high, low] = crypto.getRandomValues(new Uint32Array(2));
  const revision = (high % 0x200000) * 0x100000000 + low;
  return revision === previous || revision === 0 ? nextRevision(previous) : revision;
}

/**
 * Stores the chapter's text, its word count and the words written, all or
 * nothing. When the chapter's revision is no longer the one the text was
 * based on, another writer stored a text meanwhile: that text is kept as a
 * snapshot named for the conflict before this one replaces it.
 */
export async function storeChapterText(chapter: Pick<Chapter, 'id' | 'novel_id'>, save: TextSave): Promise<StoredText> {
  const db = await getDb();
  const wrote = save.wordsWritten > 0;
  if (!db) {
    if (wrote) mockStorage.updateDailyWriting(save.wordsWritten);
    updateStored(chapter.novel_id, chapter.id, { content: save.html, word_count: save.wordCount });
    const goal = wrote ? mockStorage.checkGoalReached() : undefined;
    return { revision: save.revision, conflict: false, ...(goal?.reached ? { goalStreak: goal.streak } : {}) };
  }
  const revision = nextRevision(save.revision);
  const stored = { chapterId: chapter.id, revision };
  // The words and the goal check take effect only where the text was stored.
  const counting = wrote ? [writingActivityStatement(save.wordsWritten, stored), goalReachedStatement(new Date(), stored)] : [];
  const storeText = {
    query: 'UPDATE chapters SET content = $1, word_count = $2, revision = $3, updated_at = CURRENT_TIMESTAMP WHERE id = $4',
    values: [save.html, save.wordCount, revision, chapter.id],
  };
  // One round trip carrying the text once: it is stored only over the revision it was based on.
  let [text, , goal] = await db.batch([
    { query: `${storeText.query} AND revision = $5`, values: [...storeText.values, save.revision] },
    ...counting,
  ]);
  let conflict = false;
  if (text.rowsAffected === 0) {
    // Another writer stored a text meanwhile, or the chapter is gone. Theirs
    // is kept when it differs from this one, then this one is stored.
    const keepTheirs = {
      query: `INSERT INTO chapter_snapshots (chapter_id, content, note)
        SELECT id, content, $2 FROM chapters WHERE id = $1 AND revision <> $3 AND IFNULL(content, '') <> $4`,
      values: [chapter.id, conflictSnapshotNote(new Date()), save.revision, save.html],
    };
    const [snapshot, ...rest] = await db.batch([keepTheirs, storeText, ...counting]);
    conflict = snapshot.rowsAffected > 0;
    [text, , goal] = rest;
  }
  if (text.rowsAffected === 0) throw new Error('the chapter no longer exists');
  const streak = goal?.rowsAffected ? await readStreak(db) : undefined;
  return { revision, conflict, ...(streak !== undefined ? { goalStreak: streak } : {}) };
}

/** The streak just moved, for the goal's message; the text is stored whatever happens here. */
async function readStreak(db: Database): Promise<number | undefined> {
  try {
    const [state] = await db.select<{ streak: number | null }>('SELECT streak FROM settings WHERE id = 1');
    return state?.streak ?? undefined;
  } catch (error) {
    console.error('Error reading the streak:', error);
    return undefined;
  }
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

export type NotebookChanges = Partial<Notebook>;

/** Stores the outline and/or the metadata; notes are not manuscript changes, so `updated_at` stays. */
export async function storeNotebook(chapter: Pick<Chapter, 'id' | 'novel_id'>, changes: NotebookChanges): Promise<void> {
  const columns: Record<string, unknown> = {};
  if (changes.summary !== undefined) columns.summary = changes.summary;
  if (changes.metadata !== undefined) columns.metadata = JSON.stringify(changes.metadata);
  const names = Object.keys(columns);
  if (names.length === 0) return;
  const db = await getDb();
  if (!db) return updateStored(chapter.novel_id, chapter.id, columns);
  const assignments = names.map((name, i) => `${name} = $${i + 1}`).join(', ');
  await db.execute(`UPDATE chapters SET ${assignments} WHERE id = $${names.length + 1}`, [...Object.values(columns), chapter.id]);
}
