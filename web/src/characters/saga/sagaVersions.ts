import { findById, sameId, text } from '../../world/sheet/records';
import type { CharacterRow, NovelRow } from '../types';

// The same character across the books of a saga is one row per book, told
// apart from namesakes only by its name: versions are matched on the name,
// trimmed and in lower case.

export interface SagaVersion {
  character: CharacterRow;
  isCurrent: boolean;
  /** Another row of the current character's home novel under the same name. */
  isLocalDuplicate: boolean;
}

const nameKey = (name: unknown): string => text(name).trim().toLowerCase();

/**
 * The versions of `current` among `candidates` (the current character alone
 * when there are none): the current row itself and every row with the same
 * non-empty name; those of the current home novel first, each group in the
 * candidates' order.
 */
export function sagaVersions(current: CharacterRow, candidates: readonly CharacterRow[]): SagaVersion[] {
  const list = candidates.length > 0 ? candidates : [current];
  const key = nameKey(current.name);
  const isCurrent = (candidate: CharacterRow) => candidate === current || sameId(candidate.id, current.id);
  const atHome = (candidate: CharacterRow) => sameId(candidate.novel_id, current.novel_id);
  const matches = list.filter((candidate) => isCurrent(candidate) || (key !== '' && nameKey(candidate.name) === key));
  return [...matches.filter(atHome), ...matches.filter((candidate) => !atHome(candidate))].map((character) => ({
    character,
    isCurrent: isCurrent(character),
    isLocalDuplicate: !isCurrent(character) && atHome(character),
  }));
}

/** The title of a version's novel, or "Proyecto Desconocido". */
export const versionNovelTitle = (character: CharacterRow, allNovels: readonly NovelRow[]): string =>
  findById(allNovels, character.novel_id)?.title || 'Proyecto Desconocido';

/**
 * The day a row was last changed, in the reader's locale, or "---". SQLite
 * stamps are UTC text without a zone ("2026-03-01 10:00:00").
 */
export function syncedOn(updatedAt: unknown, locale?: string): string {
  const stamp = text(updatedAt);
  if (stamp === '') return '---';
  const date = new Date(/^\d{4}-\d{2}-\d{2} \d{2}:\d{2}(:\d{2})?$/.test(stamp) ? `${stamp.replace(' ', 'T')}Z` : stamp);
  return Number.isNaN(date.getTime()) ? '---' : date.toLocaleDateString(locale);
}

/** "Sincronizar Historia": the version's biography, or the current one when the version has none. */
export const syncedBiography = (current: unknown, version: CharacterRow): string => text(version.biography) || text(current);
