// Shapes of a character row and of the profile held in its `metadata`.
// Stored data may be older or hand-edited, so every group also admits
// members this code does not know; they travel through a save unchanged.

/** Ids as the database (numbers) or the fallback store (numbers or texts) hand them out. */
export type Id = number | string;

export interface NovelRow {
  id: Id;
  title: string;
  [column: string]: unknown;
}

/** A row of another table offered by a picker of the sheet (location, faction, …). */
export interface NamedRow {
  id: Id;
  name?: string | null;
  [column: string]: unknown;
}

/**
 * A `characters` row, or a draft of one. Columns a caller joined in (such as
 * `novel_title`) ride along; `metadata` and `secondary_novels` are JSON text
 * as stored, but drafts may carry them unparsed or not at all.
 */
export interface CharacterRow {
  id?: Id;
  novel_id?: Id | null;
  name?: string | null;
  role?: string | null;
  description?: string | null;
  image?: string | null;
  biography?: string | null;
  metadata?: string | Record<string, unknown> | null;
  secondary_novels?: string | unknown[] | null;
  novel_title?: string | null;
  [column: string]: unknown;
}

export interface Trait {
  id: string;
  /** Left pole. */
  name: string;
  /** Right pole. */
  secondaryName: string;
  /** −3 to 3. */
  value: number;
  type: 'scale';
}

export interface GalleryEntry {
  id: string;
  url: string;
  title: string;
  description: string;
}

export interface Relation {
  targetId: string;
  type: string;
  description: string;
}

export interface CustomAttribute {
  id: string;
  name: string;
  value: string;
}

export interface Slot {
  id: string;
  label: string;
  icon: string;
  itemId: Id | null;
}

export interface Visuals {
  colors: string[];
  color_key?: string;
  [member: string]: unknown;
}

export interface Vitals {
  age: string;
  height: string;
  origin: string;
  archetype: string;
  nicknames: string;
  rank: string;
  faction_ids: Id[];
  location_id?: Id | null;
  culture_id?: Id | null;
  magic_id?: Id | null;
  complexity?: number;
  [member: string]: unknown;
}

export interface Physical {
  hair: string;
  eyes: string;
  skin: string;
  build: string;
  /** A list; older data holds one comma-separated text until the field is edited. */
  accessories: string[] | string;
  impression: string;
  [member: string]: unknown;
}

export interface Psychology {
  fears: string;
  desires: string;
  motivation: string;
  alignment: string;
  stability: number;
  /** Stored under this spelling. */
  arquetype: string;
  virtue: string;
  flaw: string;
  [member: string]: unknown;
}

export interface Narrative {
  arc: string;
  quote: string;
  incitingIncident: string;
  gravity: number;
  [member: string]: unknown;
}

/** The parsed `metadata` of a character plus its linked novels (kept out of `metadata` when stored). */
export interface Profile {
  tags: string[];
  traits: Trait[];
  visuals: Visuals;
  vitals: Vitals;
  physical: Physical;
  psychology: Psychology;
  narrative: Narrative;
  relationships: Relation[];
  customAttributes: CustomAttribute[];
  loadout: Slot[];
  gallery?: GalleryEntry[];
  secondary_novels: Id[];
  [member: string]: unknown;
}
