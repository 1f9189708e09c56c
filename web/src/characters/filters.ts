import { linkedNovelIds } from './profile';
import type { CharacterRow } from './types';

const lower = (value: unknown): string => (typeof value === 'string' ? value.toLowerCase() : '');

/**
 * The character page's list: the search text (any case) must be in the
 * name, the role or the novel title, and a chosen novel ("" for all) must be
 * the character's home novel. Order is kept.
 */
export function filterCharacterPage<T extends CharacterRow>(characters: readonly T[], search: string, novelId: string): T[] {
  const text = search.toLowerCase();
  return characters.filter(
    (character) =>
      [character.name, character.role, character.novel_title].some((value) => lower(value).includes(text)) &&
      (novelId === '' || String(character.novel_id) === novelId),
  );
}

/** The cast panel's list: the search text (any case) must be in the name. */
export function filterCast<T extends CharacterRow>(characters: readonly T[], search: string): T[] {
  const text = search.toLowerCase();
  return characters.filter((character) => lower(character.name).includes(text));
}

/** Whether a character also belongs to other novels ("Sincronizado") or only to its home ("Local"). */
export function isSynchronised(character: CharacterRow): boolean {
  return linkedNovelIds(character.secondary_novels).length > 0;
}
