import { getDb } from '../store/db';
import { mockStorage, type Id } from '../store/mockStorage';

// Named copies of a chapter's text, taken and restored by hand from the
// version-history panel.

export interface Snapshot {
  id: Id;
  chapter_id: Id;
  content: string | null;
  note: string | null;
  created_at: string;
}

export const UNNAMED_SNAPSHOT = 'Sin nombre';

/** The name stored for what the writer typed in the prompt. */
export function snapshotNote(typed: string): string {
  return typed === '' ? UNNAMED_SNAPSHOT : typed;
}

/** Newest first; snapshots taken within the same second by insert order, newest first too. */
export async function loadSnapshots(chapterId: Id): Promise<Snapshot[]> {
  const db = await getDb();
  if (!db) return mockStorage.getSnapshots(chapterId) as unknown as Snapshot[];
  return db.select<Snapshot>('SELECT * FROM chapter_snapshots WHERE chapter_id = $1 ORDER BY created_at DESC, id DESC', [
    chapterId,
  ]);
}

export async function createSnapshot(chapterId: Id, content: string, note: string): Promise<void> {
  const db = await getDb();
  if (!db) {
    mockStorage.saveSnapshot({ chapter_id: chapterId, content, note });
    return;
  }
  await db.execute('INSERT INTO chapter_snapshots (chapter_id, content, note) VALUES ($1, $2, $3)', [
    chapterId,
    content,
    note,
  ]);
}

export async function deleteSnapshot(id: Id): Promise<void> {
  const db = await getDb();
  if (!db) {
    mockStorage.deleteSnapshot(id);
    return;
  }
  await db.execute('DELETE FROM chapter_snapshots WHERE id = $1', [id]);
}
