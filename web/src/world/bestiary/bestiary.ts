import type { EntityKind } from '../sheet/entityStore';
import { findById, idList, isObject, jsonText, metadataOf, pathValue, readMetadata, text, type EntityRow, type Metadata, type NamedRow } from '../sheet/records';

/** A new entry's type; it is an option too, so a new record's selector shows it. */
export const DEFAULT_SPECIES_TYPE = 'Criatura';
export const SPECIES_TYPES = [DEFAULT_SPECIES_TYPE, 'Fiera / Animal', 'Planta / Flora', 'Monstruo / Bestia', 'Legendario', 'Parásito', 'Forma de Vida Etérea', 'Otro'] as const;
export const SOCIAL_STRUCTURES = ['Solitario', 'Pareja', 'Manada / Grupo', 'Colonia / Enjambre', 'Estructura Compleja'] as const;
export const BEHAVIOURS = ['Salvaje', 'Hostil', 'Entrenable', 'Doméstico', 'Simbionte'] as const;

export const isPlant = (type: unknown): boolean => /Planta|Flora/.test(text(type));

const defaultGroups = (): Record<'biology' | 'ecology' | 'abilities' | 'lore', Metadata> => ({
  biology: { size: '', lifespan: '', physical_traits: '', social_structure: 'Solitario', reproduction: '' },
  ecology: { domestication: ['Salvaje'], locations: [], diet: '', role: '', habitat: '', predators: '' },
  abilities: { threat_score: 1, powers: '', weaknesses: '', danger_level: 'Bajo' },
  lore: { origin: '', products: '', sightings: '' },
});

/**
 * The sheet's metadata for a stored value: the four groups taken whole or
 * their defaults, other keys kept, the field notes. Throws on unreadable text
 * (the sheet logs it).
 */
export function creatureMetaFrom(value: unknown): Metadata {
  const stored = metadataOf(value);
  const meta: Metadata = { ...stored };
  for (const [group, fallback] of Object.entries(defaultGroups())) meta[group] = isObject(stored[group]) ? stored[group] : fallback;
  meta.notes = text(stored.notes);
  return meta;
}

/** The behaviour words switched on: a list as stored, an earlier single word as a list of one. */
export function behavioursOf(value: unknown): string[] {
  if (Array.isArray(value)) return value.filter((word): word is string => typeof word === 'string');
  return text(value) === '' ? [] : [text(value)];
}

/** Switches a word off, or on at the end of the list (the order is the order of switching on). */
export const toggleBehaviour = (value: unknown, word: string): string[] => {
  const words = behavioursOf(value);
  return words.includes(word) ? words.filter((entry) => entry !== word) : [...words, word];
};

export type Tone = 'green' | 'amber' | 'red' | 'crimson';

/** The card's risk: segments filled out of ten and their tone, from `danger_level`. */
export function cardRisk(dangerLevel: unknown): { level: string; filled: number; tone: Tone; skull: boolean } {
  const level = text(dangerLevel) || 'Bajo';
  const filled = ({ Letal: 10, Extremo: 9, Alto: 7, Medio: 4 } as Record<string, number>)[level] ?? 2;
  return { level, filled, tone: filled > 7 ? 'red' : filled > 3 ? 'amber' : 'green', skull: filled > 7 };
}

/** The tint of the sheet's threat panel and number. */
export const threatTone = (threat: number): Tone => (threat < 30 ? 'green' : threat < 60 ? 'amber' : threat < 85 ? 'red' : 'crimson');

/**
 * The danger word the card reads, from the sheet's threat score, on the
 * same bands as the threat panel: a red panel gives a red card bar.
 */
export const dangerFromThreat = (threat: number): string =>
  threat < 30 ? 'Bajo' : threat < 45 ? 'Medio' : threat < 60 ? 'Alto' : threat < 85 ? 'Extremo' : 'Letal';

/**
 * The row as the sheet stores it: `abilities.danger_level` follows the threat
 * score, and the `habitat` column names the chosen locations (or the
 * micro-climate text), so the card shows what the writer entered. A stored
 * value with nothing to derive it from stays.
 */
export function withDerivedCard(row: EntityRow, meta: Metadata, locations: readonly NamedRow[]): { row: EntityRow; meta: Metadata } {
  const abilities = isObject(meta.abilities) ? meta.abilities : {};
  const threat = abilities.threat_score;
  const derived = typeof threat === 'number' ? { ...meta, abilities: { ...abilities, danger_level: dangerFromThreat(threat) } } : meta;
  const places = idList(pathValue(meta, 'ecology.locations'))
    .map((id) => text(findById(locations, id)?.name))
    .filter((name) => name !== '');
  const habitat = places.length > 0 ? places.join(', ') : text(pathValue(meta, 'ecology.habitat_notes')).trim() || text(row.habitat);
  return { row: { ...row, habitat }, meta: derived };
}

/** The card's values of a list row. */
export function cardOf(row: EntityRow) {
  const meta = readMetadata(row.metadata);
  return { risk: cardRisk(pathValue(meta, 'abilities.danger_level')), lifespan: text(pathValue(meta, 'biology.lifespan')) || 'Desconocida' };
}

export const BESTIARY_COLUMNS = ['novel_id', 'name', 'species_type', 'description', 'habitat', 'image', 'metadata', 'secondary_novels'] as const;

export const BESTIARY_KIND: EntityKind = {
  table: 'bestiary_flora',
  columns: BESTIARY_COLUMNS,
  values: (row, home, isNew) => [
    home,
    text(row.name),
    isNew ? text(row.species_type) || DEFAULT_SPECIES_TYPE : text(row.species_type),
    text(row.description),
    text(row.habitat),
    text(row.image),
    jsonText(row.metadata, '{}'),
    jsonText(row.secondary_novels, '[]'),
  ],
};
