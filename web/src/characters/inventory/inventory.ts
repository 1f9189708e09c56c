import { includesText, text } from '../../world/sheet/records';
import type { Id, NamedRow } from '../types';
import { ownsItem } from './ownership';

/** The items of the list this character owns, in list order. */
export const ownedItems = (items: readonly NamedRow[], characterId: Id | null | undefined): NamedRow[] =>
  items.filter((item) => ownsItem(item, characterId));

/** The archive's offer: items whose name contains the search (any case) and that the character does not own. */
export const archiveItems = (items: readonly NamedRow[], characterId: Id | null | undefined, search: string): NamedRow[] =>
  items.filter((item) => includesText(item.name, search) && !ownsItem(item, characterId));

/** What an item's rarity reads ("Común" when empty) and the tone it is drawn in. */
export function rarityTone(rarity: unknown): { label: string; tone: 'legendary' | 'epic' | 'plain' } {
  const label = text(rarity) || 'Común';
  const lower = label.toLowerCase();
  return { label, tone: lower === 'legendario' ? 'legendary' : lower === 'épico' ? 'epic' : 'plain' };
}
