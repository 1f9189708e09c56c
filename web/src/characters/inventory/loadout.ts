import { Activity, Box, Eye, Gem, Globe, HeartPulse, Shield, Sparkles, Sword, Target, Zap, type LucideIcon } from 'lucide-react';
import { findById } from '../../world/sheet/records';
import type { Id, NamedRow, Slot } from '../types';
import { ownsItem } from './ownership';

/** The slot icons, in the order the slot settings offer them. */
export const SLOT_ICONS: readonly (readonly [string, LucideIcon])[] = [
  ['Sword', Sword],
  ['Shield', Shield],
  ['Gem', Gem],
  ['Sparkles', Sparkles],
  ['Zap', Zap],
  ['Box', Box],
  ['Target', Target],
  ['Activity', Activity],
  ['HeartPulse', HeartPulse],
  ['Eye', Eye],
  ['Globe', Globe],
];

/** The icon drawn for a stored name; an unknown name is drawn as a box. */
export const slotIcon = (name: string): LucideIcon => SLOT_ICONS.find(([key]) => key === name)?.[1] ?? Box;

export function newSlot(now = Date.now()): Slot {
  return { id: `slot_${now}`, label: 'Equipo', icon: 'Box', itemId: null };
}

/**
 * The item a slot shows: the one it names, while the character still owns
 * it. A slot whose item was taken away keeps its `itemId` but shows nothing.
 */
export function slotItem(slot: Slot, items: readonly NamedRow[], characterId: Id | null | undefined): NamedRow | undefined {
  if (slot.itemId === null || slot.itemId === undefined) return undefined;
  const item = findById(items, slot.itemId);
  return item && ownsItem(item, characterId) ? item : undefined;
}
