import { getDb } from '../../store/db';
import { fallbackCollection, loadRow } from '../sheet/entityStore';
import { metadataOf, type EntityRow, type Id } from '../sheet/records';
import { withFactionLink } from './factions';

/**
 * Links an item to a faction's arsenal, or unlinks it. The item's stored
 * metadata is read again just before writing, so edits made meanwhile on
 * other screens are kept; only `properties.faction_ids` changes.
 */
export async function setArsenalLink(item: Id, faction: Id, link: boolean): Promise<void> {
  const current = await loadRow<EntityRow>('items', item);
  if (!current) throw new Error(`Item ${item} no longer exists`);
  const metadata = JSON.stringify(withFactionLink(metadataOf(current.metadata), faction, link));
  const db = await getDb();
  if (!db) {
    fallbackCollection('items').update(item, { metadata });
    return;
  }
  await db.execute('UPDATE items SET metadata = $1 WHERE id = $2', [metadata, item]);
}
