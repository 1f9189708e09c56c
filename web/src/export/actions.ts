import { getDb } from '../store/db';
import { mockStorage } from '../store/mockStorage';
import type { ExportChapter, ExportNovel, PageLayout, Progress } from './common';

// What the export dialog and the chapter menu run. The writers, with their
// libraries and fonts, are loaded only when an export starts.

export type ExportFormat = 'pdf' | 'docx' | 'epub';

export interface ExportChoices {
  format: ExportFormat;
  cover: boolean;
  pageBreaks: boolean;
  pageNumbers: boolean;
  layout: PageLayout;
}

export const INITIAL_CHOICES: ExportChoices = { format: 'pdf', cover: true, pageBreaks: true, pageNumbers: true, layout: 'letter' };

export const SUCCESS_MESSAGES: Record<ExportFormat, string> = {
  pdf: '¡PDF Generado! La descarga comenzará pronto.',
  docx: '¡Documento Word listo y descargado!',
  epub: '¡EPUB creado con éxito!',
};

/** The novel row fields an export reads. */
export interface NovelToExport {
  id: number | string;
  title: string;
  description?: string | null;
  image?: string | null;
  language?: string | null;
  created_at?: string | null;
}

async function loadChapters(novelId: NovelToExport['id']): Promise<ExportChapter[]> {
  const db = await getDb();
  if (!db) return mockStorage.getChapters(novelId).map((row) => ({ title: String(row.title ?? ''), content: String(row.content ?? '') }));
  return db.select<ExportChapter>('SELECT title, content FROM chapters WHERE novel_id = $1 ORDER BY order_index ASC', [novelId]);
}

/** The writer's name and the novel's language and creation time, as the book's metadata. */
async function loadBookFacts(novel: NovelToExport): Promise<{ author: string | null; language: string | null; created: string | null }> {
  const db = await getDb();
  if (!db) {
    const stored = mockStorage.getNovels().find((row) => String(row.id) === String(novel.id));
    return { author: mockStorage.getSettings().name ?? null, language: (stored?.language as string) ?? null, created: stored?.created_at ?? null };
  }
  const [settings] = await db.select<{ name: string | null }>('SELECT name FROM settings WHERE id = 1');
  const [row] = await db
    .select<{ language: string | null; created_at: string | null }>('SELECT language, created_at FROM novels WHERE id = $1', [novel.id])
    // A database from before the language column still exports, in the default language.
    .catch(() => db.select<{ language: null; created_at: string | null }>('SELECT NULL AS language, created_at FROM novels WHERE id = $1', [novel.id]));
  return { author: settings?.name ?? null, language: novel.language ?? row?.language ?? null, created: novel.created_at ?? row?.created_at ?? null };
}

/** Runs one export of the dialog; true when the file was handed over. */
export async function exportNovel(novel: NovelToExport, choices: ExportChoices, onProgress?: Progress): Promise<boolean> {
  const [chapters, facts] = await Promise.all([loadChapters(novel.id), loadBookFacts(novel)]);
  const request: ExportNovel = {
    ...novel,
    language: facts.language,
    created_at: facts.created,
    includeCover: choices.cover && Boolean(novel.image),
  };
  const options = { pageBreaks: choices.pageBreaks, pageNumbers: choices.pageNumbers, onProgress };
  const author = facts.author ?? undefined;
  switch (choices.format) {
    case 'pdf':
      return (await import('./pdf')).exportNovelAsPDF(request, chapters, choices.layout, options, author);
    case 'docx':
      return (await import('./word')).exportNovelAsWord(request, chapters, choices.layout, options, author);
    case 'epub':
      return (await import('./epub')).exportNovelAsEpub(request, chapters, choices.cover, author, onProgress);
  }
}

export type ChapterFormat = 'pdf' | 'word';

/** Exports one chapter of the workspace; throws when the file cannot be built. */
export async function exportChapter(novelTitle: string, chapter: ExportChapter, format: ChapterFormat): Promise<void> {
  if (format === 'pdf') await (await import('./pdf')).exportChapterAsPDF(novelTitle, chapter);
  else await (await import('./word')).exportChapterAsWord(novelTitle, chapter);
}
