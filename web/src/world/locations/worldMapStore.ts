import { saveLocationImage } from '../../images/images';
import { getDb } from '../../store/db';
import { mockStorage } from '../../store/mockStorage';
import { loadRow } from '../sheet/entityStore';
import { findById, readMetadata, type Id, type NovelRow } from '../sheet/records';

/** The map of the world: the first novel, in the given order, whose metadata names one. */
export function worldMapOf(novels: readonly NovelRow[]): string | null {
  for (const novel of novels) {
    const map = readMetadata(novel.metadata).world_map;
    if (typeof map === 'string' && map !== '') return map;
  }
  return null;
}

/**
 * Stores a map picture for the home novel and names it in that novel's
 * metadata. The novel row is read again just before writing, so keys
 * another screen changed meanwhile are kept. Returns the file's path, and
 * whether a novel now names it (not when the home novel is unknown).
 */
export async function storeWorldMap(home: Id | null, allNovels: readonly NovelRow[], dataUrl: string): Promise<{ path: string; linked: boolean }> {
  const path = await saveLocationImage(home ?? 'global', `world_map_${Date.now()}`, dataUrl);
  if (home === null || !findById(allNovels, home)) return { path, linked: false };
  const current = await loadRow<NovelRow>('novels', home);
  if (!current) return { path, linked: false };
  const metadata = { ...readMetadata(current.metadata), world_map: path };
  const db = await getDb();
  if (!db) mockStorage.updateNovel(home, { metadata: JSON.stringify(metadata) });
  else await db.execute('UPDATE novels SET metadata = $1 WHERE id = $2', [JSON.stringify(metadata), home]);
  return { path, linked: true };
}
