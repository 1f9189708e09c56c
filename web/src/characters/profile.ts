import type {
  CharacterRow,
  Id,
  Narrative,
  Physical,
  Profile,
  Psychology,
  Slot,
  Trait,
  Visuals,
  Vitals,
} from './types';

// Opening a character turns its stored `metadata` into a complete profile:
// every member the sheet edits gets a value, and whatever else is stored
// (gallery, members of newer or older versions) is carried along untouched.

export const DEFAULT_TRAITS: readonly Trait[] = [
  { id: 't1', name: 'Introvertido', secondaryName: 'Extrovertido', value: -1, type: 'scale' },
  { id: 't2', name: 'Caótico', secondaryName: 'Legal', value: 1, type: 'scale' },
  { id: 't3', name: 'Cauto', secondaryName: 'Temerario', value: 0, type: 'scale' },
  { id: 't4', name: 'Honesto', secondaryName: 'Engañoso', value: 2, type: 'scale' },
];

export const SAMPLE_TAGS: readonly string[] = ['Cínico', 'Huérfano', 'Ex-Militar', 'Técnico'];

export const DEFAULT_COLORS: readonly string[] = ['#2d3748', '#4a5568', '#718096'];

export const DEFAULT_COLOR_KEY = '#3b82f6';

export const DEFAULT_SLOTS: readonly Slot[] = [
  { id: 'slot1', label: 'Primario', icon: 'Sword', itemId: null },
  { id: 'slot2', label: 'Secundario', icon: 'Shield', itemId: null },
  { id: 'slot3', label: 'Accesorio', icon: 'Gem', itemId: null },
  { id: 'slot4', label: 'Reliquia', icon: 'Sparkles', itemId: null },
];

/** Earlier versions stored trait poles and sample tags in English. */
const SPANISH_NAMES: Readonly<Record<string, string>> = {
  Introverted: 'Introvertido',
  Extroverted: 'Extrovertido',
  Chaotic: 'Caótico',
  Lawful: 'Legal',
  Cautious: 'Cauto',
  Reckless: 'Temerario',
  Honest: 'Honesto',
  Deceptive: 'Engañoso',
  Cynical: 'Cínico',
  Orphan: 'Huérfano',
  'Ex-Military': 'Ex-Militar',
  Technician: 'Técnico',
};

const translated = (name: unknown): unknown =>
  typeof name === 'string' && Object.hasOwn(SPANISH_NAMES, name) ? SPANISH_NAMES[name] : name;

const emptyPhysical = (): Physical => ({ hair: '', eyes: '', skin: '', build: '', accessories: '', impression: '' });

const defaultPsychology = (): Psychology => ({
  fears: '',
  desires: '',
  motivation: '',
  alignment: 'Neutral',
  stability: 50,
  arquetype: '',
  virtue: '',
  flaw: '',
});

const defaultNarrative = (): Narrative => ({ arc: 'Crecimiento', quote: '', incitingIncident: '', gravity: 50 });

type Members = Record<string, unknown>;

function isMembers(value: unknown): value is Members {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const membersOf = (value: unknown): Members => (isMembers(value) ? value : {});

const isPresent = (value: unknown): boolean => value !== undefined && value !== null && value !== '';

/** Reads a JSON column: text is parsed (empty text gives `empty`), a parsed value is taken as it is. */
function readJsonColumn(value: unknown, empty: unknown): unknown {
  if (value === undefined || value === null) return empty;
  if (typeof value !== 'string') return value;
  return value === '' ? empty : JSON.parse(value);
}

/** Raised for stored JSON that parses to the wrong kind of value. */
class StoredShapeError extends Error {}

function parseMetadata(value: unknown): Members {
  const parsed = readJsonColumn(value, {});
  if (parsed === null) return {};
  if (!isMembers(parsed)) throw new StoredShapeError('metadata is not a JSON object');
  return parsed;
}

function parseLinkedNovels(value: unknown): Id[] {
  const parsed = readJsonColumn(value, []);
  if (parsed === null) return [];
  if (!Array.isArray(parsed)) throw new StoredShapeError('secondary_novels is not a JSON array');
  return parsed.filter((id): id is Id => typeof id === 'number' || typeof id === 'string');
}

function traitsFrom(stored: unknown): Trait[] {
  const list = Array.isArray(stored) && stored.length > 0 ? (stored as Trait[]) : DEFAULT_TRAITS;
  return list.map((trait) => ({
    ...trait,
    name: translated(trait.name) as string,
    secondaryName: translated(trait.secondaryName) as string,
  }));
}

function tagsFrom(stored: unknown): string[] {
  const list = Array.isArray(stored) ? (stored as string[]) : SAMPLE_TAGS;
  return list.map((tag) => translated(tag) as string);
}

function visualsFrom(stored: unknown): Visuals {
  if (!isMembers(stored)) return { colors: [...DEFAULT_COLORS] };
  // A stored object without a colour list would leave the palette nothing to draw.
  return { ...stored, colors: Array.isArray(stored.colors) ? (stored.colors as string[]) : [] };
}

function vitalsFrom(stored: Members): Vitals {
  const factionIds = isPresent(stored.faction_id) ? [stored.faction_id as Id] : [];
  return {
    age: '',
    height: '',
    origin: '',
    archetype: '',
    nicknames: '',
    rank: '',
    faction_ids: factionIds,
    ...stored,
  } as Vitals;
}

const listOr = <T>(stored: unknown, fallback: readonly T[]): T[] => (Array.isArray(stored) ? (stored as T[]) : [...fallback]);

/** A profile built from stored members over the defaults (steps 3 to 10 of opening a character). */
function profileFrom(metadata: Members, linkedNovels: Id[]): Profile {
  return {
    ...metadata,
    traits: traitsFrom(metadata.traits),
    tags: tagsFrom(metadata.tags),
    visuals: visualsFrom(metadata.visuals),
    vitals: vitalsFrom(membersOf(metadata.vitals)),
    physical: { ...emptyPhysical(), ...membersOf(metadata.physical) } as Physical,
    psychology: { ...defaultPsychology(), ...membersOf(metadata.psychology) } as Psychology,
    narrative: { ...defaultNarrative(), ...membersOf(metadata.narrative) } as Narrative,
    relationships: listOr(metadata.relationships, []),
    customAttributes: listOr(metadata.customAttributes, []),
    loadout: listOr(metadata.loadout, DEFAULT_SLOTS).map((slot) => ({ ...slot })),
    secondary_novels: linkedNovels,
  };
}

/** The start for unreadable metadata: nothing of it is trusted. */
function startAfterParseFailure(linkedNovels: Id[]): Profile {
  return {
    ...profileFrom({ tags: [], visuals: { colors: [] } }, linkedNovels),
    traits: [],
  };
}

/**
 * The working profile for a character row. Unreadable `metadata` gives the
 * bare start (no tags, traits, colours or relations); an unreadable
 * `secondary_novels` gives no linked novels. Each is judged on its own, so a
 * damaged link list does not throw away a readable profile.
 */
export function openProfile(character: CharacterRow): Profile {
  let linkedNovels: Id[] = [];
  try {
    linkedNovels = parseLinkedNovels(character.secondary_novels);
  } catch (error) {
    console.error('Error parsing metadata', error);
  }
  try {
    return profileFrom(parseMetadata(character.metadata), linkedNovels);
  } catch (error) {
    console.error('Error parsing metadata', error);
    return startAfterParseFailure(linkedNovels);
  }
}

/**
 * What the sheet hands to its caller: the row with the linked novels and the
 * profile (without the linked novels) as JSON text.
 */
export function rowForSave(row: CharacterRow, profile: Profile): CharacterRow {
  const { secondary_novels: linkedNovels, ...metadata } = profile;
  return { ...row, secondary_novels: JSON.stringify(linkedNovels), metadata: JSON.stringify(metadata) };
}

/** The linked novel ids of a stored `secondary_novels` value; anything unreadable counts as none. */
export function linkedNovelIds(value: unknown): Id[] {
  try {
    return parseLinkedNovels(value);
  } catch {
    return [];
  }
}
