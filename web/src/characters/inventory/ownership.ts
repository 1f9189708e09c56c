import { getDb } from '../../store/db';
import { fallbackCollection, loadRow } from '../../world/sheet/entityStore';
import { groupOf, idList, metadataOf, sameId, type Metadata } from '../../world/sheet/records';
import type { Id, NamedRow } from '../types';

// Who owns an item is written in the item row, under `metadata.properties`:
// `owner_id` for a unique item, `owner_ids` for any other. The sheet writes
// these two keys at once, outside its save, and leaves every other key of
// the row's metadata as it finds it.

const UPDATE_METADATA = 'UPDATE items SET metadata = $1 WHERE id = $2';

const isSaved = (id: Id | null | undefined): id is Id => id !== undefined && id !== null && id !== '';

/** Whether the item row names this character among its owners; unreadable metadata names nobody. */
export function ownsItem(item: NamedRow, characterId: Id | null | undefined): boolean {
  if (!isSaved(characterId)) return false;
  let properties: Metadata;
  try {
    properties = groupOf(metadataOf(item.metadata), 'properties');
  } catch {
    return false;
  }
  return sameId(properties.owner_id, characterId) || idList(properties.owner_ids).some((id) => sameId(id, characterId));
}

/**
 * The metadata with the character as an owner. A unique item has one owner:
 * it replaces any earlier one, and an owner list left from when the item was
 * not unique is emptied, so nobody else still counts as holding it.
 */
export function withOwner(metadata: Metadata, characterId: Id): Metadata {
  const properties = groupOf(metadata, 'properties');
  if (properties.is_unique === true) {
    const stale = Array.isArray(properties.owner_ids) ? { owner_ids: [] } : {};
    return { ...metadata, properties: { ...properties, owner_id: characterId, ...stale } };
  }
  const owners = idList(properties.owner_ids);
  const next = owners.some((id) => sameId(id, characterId)) ? owners : [...owners, characterId];
  return { ...metadata, properties: { ...properties, owner_ids: next } };
}

/**
 * The metadata without the character as an owner: a unique item it holds is
 * left without owner; the character also leaves any owner list, so an item
 * that was shared before it became unique can be taken away too.
 */
export function withoutOwner(metadata: Metadata, characterId: Id): Metadata {
  const properties = groupOf(metadata, 'properties');
  const changed: Metadata = { ...properties };
  if (properties.is_unique === true && sameId(properties.owner_id, characterId)) changed.owner_id = null;
  if (Array.isArray(properties.owner_ids)) changed.owner_ids = idList(properties.owner_ids).filter((id) => !sameId(id, characterId));
  return { ...metadata, properties: changed };
}

/** Stored metadata that does not parse holds nothing to keep; ownership starts it afresh. */
function readableMetadata(value: unknown): Metadata {
  try {
    return metadataOf(value);
  } catch (error) {
    console.error('Error parsing item metadata', error);
    return {};
  }
}

/**
 * Gives or takes an item. The row is read again right before writing, so
 * keys another screen wrote since the sheet's list was loaded (a faction's
 * arsenal, an edit in the item sheet) survive. Returns the metadata text as
 * stored; throws when the item is gone or the write is refused, and then
 * nothing was changed.
 */
async function changeOwnership(itemId: Id, change: (metadata: Metadata) => Metadata): Promise<string> {
  const current = await loadRow('items', itemId);
  if (!current) throw new Error(`Item ${String(itemId)} no longer exists`);
  const metadata = JSON.stringify(change(readableMetadata(current.metadata)));
  const db = await getDb();
  if (!db) {
    fallbackCollection('items').update(itemId, { metadata });
    return metadata;
  }
  const { rowsAffected } = await db.execute(UPDATE_METADATA, [metadata, itemId]);
  if (rowsAffected === 0) throw new Error(`Item ${String(itemId)} no longer exists`);
  return metadata;
}

export function assignItem(itemId: Id, characterId: Id): Promise<string> {
  return changeOwnership(itemId, (metadata) => withOwner(metadata, characterId));
}

export function removeItem(itemId: Id, characterId: Id): Promise<string> {
  return changeOwnership(itemId, (metadata) => withoutOwner(metadata, characterId));
}
