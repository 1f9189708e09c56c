import { getDb } from '../store/db';
import { saveNovelCover } from '../images/images';
import { safeParse } from '../store/json';
import { mockStorage, type StoredRecord } from '../store/mockStorage';

// The novel operations shared by the library, the dashboard and the novel
// workspace: create and update from the novel dialog, the library listing,
// the known sagas, archiving and deleting.

export type NovelId = number | string;
export type NovelStatus = 'active' | 'archived';

export const NOVEL_CATEGORIES = ['Fantasía', 'Ciencia Ficción', 'Misterio', 'Romance', 'Terror', 'Drama'] as const;

/** A `novels` row as the database returns it (JSON columns still as text). */
export interface NovelRow {
  id: NovelId;
  title: string;
  description: string | null;
  image: string | null;
  categories: string | string[] | null;
  tags: string | string[] | null;
  saga: string | null;
  status: string | null;
  created_at: string;
  updated_at: string;
}

export interface LibraryNovel extends Omit<NovelRow, 'categories' | 'tags'> {
  categories: string[];
  tags: string[];
  chapter_count: number;
  total_word_count: number;
}

/** What the novel dialog hands over for a create or an update. */
export interface NovelInput {
  title: string;
  description: string;
  image: string;
  categories: string[];
  tags: string[];
  /** NULL when the novel is not part of a saga; possibly empty when it is. */
  saga: string | null;
}

/** Tags typed as one text: split at commas, trimmed, empty ones dropped. */
export function splitTags(text: string): string[] {
  return text
    .split(',')
    .map((tag) => tag.trim())
    .filter((tag) => tag !== '');
}

/** Adds the label at the end, or removes it when already chosen. */
export function toggleCategory(chosen: readonly string[], label: string): string[] {
  return chosen.includes(label) ? chosen.filter((item) => item !== label) : [...chosen, label];
}

/** Known saga names: each distinct non-empty name once, in first-seen order. */
export function distinctSagas(values: ReadonlyArray<string | null | undefined>): string[] {
  return [...new Set(values.filter((value): value is string => typeof value === 'string' && value !== ''))];
}

function parseList(value: unknown): string[] {
  const parsed = safeParse<unknown>(value, []);
  return Array.isArray(parsed) ? parsed.map(String) : [];
}

function isCoverData(image: string): boolean {
  return image.startsWith('data:image');
}

export async function createNovel(input: NovelInput): Promise<NovelId> {
  const db = await getDb();
  if (!db) return createNovelInFallbackStore(input);
  const { lastInsertId: id } = await db.execute(
    'INSERT INTO novels (title, description, image, categories, tags, saga) VALUES ($1, $2, $3, $4, $5, $6)',
    [input.title, input.description, input.image, JSON.stringify(input.categories), JSON.stringify(input.tags), input.saga],
  );
  if (isCoverData(input.image)) {
    try {
      const path = await saveNovelCover(id, input.image);
      await db.execute('UPDATE novels SET image = $1 WHERE id = $2', [path, id]);
    } catch (error) {
      // The novel stands without its cover file; the row keeps the picture inline.
      console.error('Error saving novel cover during creation:', error);
    }
  }
  return id;
}

async function createNovelInFallbackStore(input: NovelInput): Promise<NovelId> {
  const saved = mockStorage.saveNovel({ ...input, status: 'active', language: 'es-MX' });
  if (isCoverData(input.image)) {
    try {
      mockStorage.updateNovel(saved.id, { image: await saveNovelCover(saved.id, input.image) });
    } catch (error) {
      console.error('Error saving novel cover in mock storage:', error);
    }
  }
  return saved.id;
}

export async function updateNovel(id: NovelId, input: NovelInput): Promise<void> {
  let image = input.image;
  if (isCoverData(image)) {
    try {
      image = await saveNovelCover(id, image);
    } catch (error) {
      console.error('Error saving novel cover:', error);
    }
  }
  const db = await getDb();
  if (!db) {
    mockStorage.updateNovel(id, { ...input, image });
    return;
  }
  await db.execute(
    'UPDATE novels SET title=$1, description=$2, image=$3, categories=$4, tags=$5, saga=$6, updated_at=CURRENT_TIMESTAMP WHERE id=$7',
    [input.title, input.description, image, JSON.stringify(input.categories), JSON.stringify(input.tags), input.saga, id],
  );
}

function toLibraryNovel(row: NovelRow & { chapter_count?: unknown; total_word_count?: unknown }): LibraryNovel {
  return {
    ...row,
    categories: parseList(row.categories),
    tags: parseList(row.tags),
    chapter_count: Number(row.chapter_count ?? 0) || 0,
    total_word_count: Number(row.total_word_count ?? 0) || 0,
  };
}

/** Every novel with its chapter count and word total, newest novel first. */
export async function listLibrary(): Promise<LibraryNovel[]> {
  const db = await getDb();
  if (!db) return listLibraryFromFallbackStore();
  const rows = await db.select<NovelRow & { chapter_count: number | null; total_word_count: number | null }>(
    `SELECT n.*,
       (SELECT COUNT(*) FROM chapters c WHERE c.novel_id = n.id) AS chapter_count,
       (SELECT SUM(c.word_count) FROM chapters c WHERE c.novel_id = n.id) AS total_word_count
     FROM novels n ORDER BY n.id DESC`,
  );
  return rows.map(toLibraryNovel);
}

function wordCountOf(chapter: StoredRecord): number {
  return Number(chapter.word_count ?? 0) || 0;
}

/**
 * The fallback store keeps no counts on its novels; they are taken from its
 * chapters so the cards show real figures. Ids are creation times, so the
 * newest novel comes first here too.
 */
function listLibraryFromFallbackStore(): LibraryNovel[] {
  return mockStorage
    .getNovels()
    .map((novel) => {
      const chapters = mockStorage.getChapters(novel.id);
      return toLibraryNovel({
        ...(novel as unknown as NovelRow),
        chapter_count: chapters.length,
        total_word_count: chapters.reduce((sum, chapter) => sum + wordCountOf(chapter), 0),
      });
    })
    .sort((a, b) => Number(b.id) - Number(a.id));
}

export async function loadKnownSagas(): Promise<string[]> {
  const db = await getDb();
  if (!db) return distinctSagas(mockStorage.getNovels().map((novel) => novel.saga as string | null | undefined));
  const rows = await db.select<{ saga: string | null }>('SELECT DISTINCT saga FROM novels WHERE saga IS NOT NULL');
  return distinctSagas(rows.map((row) => row.saga));
}

export async function setNovelStatus(id: NovelId, status: NovelStatus): Promise<void> {
  const db = await getDb();
  if (!db) {
    mockStorage.updateNovel(id, { status });
    return;
  }
  await db.execute('UPDATE novels SET status = $1 WHERE id = $2', [status, id]);
}

/** Deletes the novel; the database's cascades take its chapters and everything else of it. Image files stay. */
export async function deleteNovel(id: NovelId): Promise<void> {
  const db = await getDb();
  if (!db) {
    mockStorage.deleteNovel(id);
    return;
  }
  await db.execute('DELETE FROM novels WHERE id = $1', [id]);
}
