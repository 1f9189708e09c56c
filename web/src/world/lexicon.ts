import { getDb } from '../store/db';
import { mockStorage, type Id } from '../store/mockStorage';

// The novel's lexicon: invented words and names that the manuscript marks
// and keeps out of the spell checker.

export interface LexiconEntry {
  id: Id;
  word: string;
  type: string | null;
}

/** Every word the application adds is of this type. */
export const LEXICON_TYPE = 'fantasy';

export function lexiconAddedMessage(word: string): string {
  return `"${word}" agregada al lexicón`;
}

/**
 * The novel's entries in the order they were added. Without ORDER BY the
 * table's unique index on (novel_id, word) would hand them out by spelling.
 */
export async function loadLexicon(novelId: Id): Promise<LexiconEntry[]> {
  const db = await getDb();
  if (!db) return mockStorage.getLexicon(novelId) as unknown as LexiconEntry[];
  return db.select<LexiconEntry>('SELECT * FROM lexicon WHERE novel_id = $1 ORDER BY id ASC', [novelId]);
}

/**
 * Adds a trimmed word; a word already there is left as it is. The database
 * tells words apart by exact text, the fallback store regardless of case.
 * Returns the stored word, or null when there was nothing to add.
 */
export async function addLexiconWord(novelId: Id, word: string): Promise<string | null> {
  const trimmed = word.trim();
  if (trimmed === '') return null;
  const db = await getDb();
  if (!db) {
    mockStorage.saveLexicon(novelId, { novel_id: novelId, word: trimmed, type: LEXICON_TYPE });
    return trimmed;
  }
  await db.execute('INSERT OR IGNORE INTO lexicon (novel_id, word, type) VALUES ($1, $2, $3)', [
    Number(novelId),
    trimmed,
    LEXICON_TYPE,
  ]);
  return trimmed;
}

export async function deleteLexiconEntry(novelId: Id, id: Id): Promise<void> {
  const db = await getDb();
  if (!db) {
    mockStorage.deleteLexicon(novelId, id);
    return;
  }
  await db.execute('DELETE FROM lexicon WHERE id = $1', [id]);
}
