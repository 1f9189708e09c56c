import { getDb } from '../store/db';
import { mockStorage, type Id } from '../store/mockStorage';

// Quick notes of a novel. With the host they live in the `notes` table, so
// they travel with every backup; without it the fallback store keeps them
// under "notes_" + novel id.

export const NOTE_COLORS = ['yellow', 'blue', 'green', 'purple', 'red'] as const;
export type NoteColor = (typeof NOTE_COLORS)[number];

export const UNTITLED_NOTE = 'Sin título';

export interface QuickNote {
  id: Id;
  novel_id: Id;
  title: string;
  content: string;
  color: NoteColor;
  created_at: string;
  updated_at: string;
}

export interface NoteDraft {
  title: string;
  content: string;
  color: NoteColor;
}

/** Colours are stored as lower-case names (the table's default is "yellow"); anything else shows as yellow. */
export function noteColor(value: unknown): NoteColor {
  const name = typeof value === 'string' ? value.toLowerCase() : '';
  return (NOTE_COLORS as readonly string[]).includes(name) ? (name as NoteColor) : 'yellow';
}

/** A note needs a title or a content; blanks alone are nothing to keep. */
export function canSaveNote(draft: Pick<NoteDraft, 'title' | 'content'>): boolean {
  return draft.title.trim() !== '' || draft.content.trim() !== '';
}

function toNote(row: Record<string, unknown>): QuickNote {
  return {
    ...(row as unknown as QuickNote),
    title: String(row.title ?? ''),
    content: String(row.content ?? ''),
    color: noteColor(row.color),
  };
}

/** Most recently changed first; a tie (same second in the table) puts the newer note first. */
function byRecency(a: QuickNote, b: QuickNote): number {
  return b.updated_at.localeCompare(a.updated_at) || Number(b.id) - Number(a.id);
}

export async function loadNotes(novelId: Id): Promise<QuickNote[]> {
  const db = await getDb();
  const rows: Record<string, unknown>[] = db
    ? await db.select('SELECT * FROM notes WHERE novel_id = $1', [Number(novelId)])
    : mockStorage.getNotes(novelId);
  return rows.map(toNote).sort(byRecency);
}

/** Stores a new note ("Sin título" without a title) and returns it as stored. */
export async function createNote(novelId: Id, draft: NoteDraft): Promise<QuickNote> {
  const title = draft.title.trim() === '' ? UNTITLED_NOTE : draft.title;
  const db = await getDb();
  if (!db) {
    return toNote(mockStorage.saveNote({ novel_id: novelId, title, content: draft.content, color: draft.color }));
  }
  // One statement: a note is either stored and read back, or not stored at
  // all, so trying again after a failure cannot store it twice.
  const [row] = await db.select('INSERT INTO notes (novel_id, title, content, color) VALUES ($1, $2, $3, $4) RETURNING *', [
    Number(novelId),
    title,
    draft.content,
    draft.color,
  ]);
  if (!row) throw new Error('The new note was not returned by its insert');
  return toNote(row);
}

/** Replaces title, content and colour; an emptied title stays empty. */
export async function updateNote(id: Id, draft: NoteDraft): Promise<void> {
  const db = await getDb();
  if (!db) {
    mockStorage.updateNote(id, { ...draft });
    return;
  }
  await db.execute('UPDATE notes SET title = $1, content = $2, color = $3, updated_at = CURRENT_TIMESTAMP WHERE id = $4', [
    draft.title,
    draft.content,
    draft.color,
    id,
  ]);
}

export async function deleteNote(id: Id): Promise<void> {
  const db = await getDb();
  if (!db) {
    mockStorage.deleteNote(id);
    return;
  }
  await db.execute('DELETE FROM notes WHERE id = $1', [id]);
}
