import type { CharacterRow } from '../../characters/types';
import { getDb } from '../../store/db';
import { safeParse } from '../../store/json';
import { mockStorage, type Id } from '../../store/mockStorage';

// What the workspace reads besides chapters: the novel, the characters of
// other novels for the saga library, and the writes of the cast tab that
// the character module does not offer.

export const DEFAULT_LANGUAGE = 'es-MX';

export interface WorkspaceNovel {
  id: Id;
  title: string;
  description: string | null;
  image: string | null;
  saga: string | null;
  status: string | null;
  categories: string[];
  tags: string[];
  plotting_data: Record<string, unknown>;
  /** The manuscript's language, for spell checking. */
  language: string;
}

function textList(value: unknown): string[] {
  const parsed = safeParse<unknown>(value, []);
  return Array.isArray(parsed) ? parsed.map(String) : [];
}

export function toWorkspaceNovel(row: Record<string, unknown>): WorkspaceNovel {
  const plotting = safeParse<unknown>(row.plotting_data, {});
  return {
    ...(row as unknown as WorkspaceNovel),
    title: String(row.title ?? ''),
    categories: textList(row.categories),
    tags: textList(row.tags),
    plotting_data: plotting && typeof plotting === 'object' ? (plotting as Record<string, unknown>) : {},
    language: typeof row.language === 'string' && row.language !== '' ? row.language : DEFAULT_LANGUAGE,
  };
}

export async function loadWorkspaceNovel(novelId: number): Promise<WorkspaceNovel | null> {
  const db = await getDb();
  const row = db
    ? (await db.select('SELECT * FROM novels WHERE id = $1', [novelId]))[0]
    : mockStorage.getNovels().find((novel) => Number(novel.id) === novelId);
  return row ? toWorkspaceNovel(row) : null;
}

/** Characters of other novels that are not linked to this one yet. */
export async function loadOtherCharacters(novelId: number): Promise<CharacterRow[]> {
  const db = await getDb();
  if (!db) {
    const cast = new Set(mockStorage.getCharacters(novelId).map((character) => String(character.id)));
    return mockStorage.getAllCharacters().filter((character) => !cast.has(String(character.id))) as CharacterRow[];
  }
  return db.select<CharacterRow>(
    'SELECT * FROM characters WHERE novel_id != $1 AND NOT EXISTS (SELECT 1 FROM json_each(secondary_novels) WHERE value = $1)',
    [novelId],
  );
}

/** The linked novels with this one added (as a number) unless it is there already. */
export function withLinkedNovel(secondaryNovels: unknown, novelId: number): unknown[] {
  const parsed = safeParse<unknown>(secondaryNovels, []);
  const linked = Array.isArray(parsed) ? parsed : [];
  return linked.some((id) => Number(id) === novelId) ? linked : [...linked, novelId];
}

export async function linkCharacterToNovel(character: CharacterRow, novelId: number): Promise<void> {
  if (character.id === undefined) throw new Error('Cannot link a character that was never stored');
  const linked = JSON.stringify(withLinkedNovel(character.secondary_novels, novelId));
  const db = await getDb();
  if (!db) {
    mockStorage.updateCharacter(character.id, { secondary_novels: linked });
    return;
  }
  await db.execute('UPDATE characters SET secondary_novels = $1 WHERE id = $2', [linked, character.id]);
}

export interface QuickCharacter {
  name: string;
  role: string;
  description: string;
}

/** The quick dialog's character: name, role and description, no picture yet. */
export async function createQuickCharacter(novelId: number, character: QuickCharacter): Promise<void> {
  const db = await getDb();
  if (!db) {
    mockStorage.saveCharacter({ novel_id: novelId, ...character, image: '' });
    return;
  }
  await db.execute('INSERT INTO characters (novel_id, name, role, description, image) VALUES ($1, $2, $3, $4, $5)', [
    novelId,
    character.name,
    character.role,
    character.description,
    '',
  ]);
}

/** The novel's title for the saga library's "PROCEDENCIA" line. */
export function homeNovelTitle(character: CharacterRow, novels: ReadonlyArray<{ id: Id; title: string }>): string {
  return novels.find((novel) => String(novel.id) === String(character.novel_id))?.title ?? 'Desconocido';
}
