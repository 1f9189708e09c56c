import { loadAllNovels } from '../../characters/characterData';
import type { NovelRow } from '../../characters/types';
import { getDb } from '../../store/db';
import type { Id } from '../../store/mockStorage';
import { loadChapters, type Chapter } from '../chapters';
import { totalWords } from '../workspace/WorkspaceHero';
import { toWorkspaceNovel, type WorkspaceNovel } from '../workspace/workspaceData';

// What the novel overview reads: the novel among all novels, its chapters
// and totals, and the novels of its saga for the cast panel.

export interface Overview {
  novel: WorkspaceNovel;
  chapters: Chapter[];
  chapterCount: number;
  totalWords: number;
  allNovels: NovelRow[];
  /** The novels whose characters the cast panel shows. */
  activeNovelIds: Id[];
}

/** The novels of the same saga (this one included), or this novel alone without a saga. */
export function sagaNovelIds(novel: { id: Id; saga?: unknown }, allNovels: readonly NovelRow[]): Id[] {
  const saga = typeof novel.saga === 'string' ? novel.saga : '';
  if (saga === '') return [novel.id];
  return allNovels.filter((other) => other.saga === saga).map((other) => other.id);
}

/**
 * The overview of the novel named by the address's `id`, or null when there
 * is no such novel. The database's ids are numbers, the fallback store's may
 * be texts, so each is matched in its own way; "abc" or "" matches nothing.
 */
export async function loadOverview(idParam: string | null): Promise<Overview | null> {
  if (idParam === null || idParam.trim() === '') return null;
  const db = await getDb();
  const allNovels = await loadAllNovels();
  const row = db ? allNovels.find((novel) => novel.id === Number(idParam)) : allNovels.find((novel) => String(novel.id) === idParam);
  if (!row) return null;
  // The totals come from the listed chapters, which the "Capítulos" tab shows anyway.
  const chapters = await loadChapters(row.id);
  return {
    novel: toWorkspaceNovel(row),
    chapters,
    chapterCount: chapters.length,
    totalWords: totalWords(chapters),
    allNovels,
    activeNovelIds: sagaNovelIds(row, allNovels),
  };
}
