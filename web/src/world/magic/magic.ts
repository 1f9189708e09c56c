import { saveCharacterImage } from '../../images/images';
import type { SheetPicture } from '../lore/useLoreSheet';
import type { EntityKind } from '../sheet/entityStore';
import { idList, isObject, jsonText, metadataOf, pathValue, readMetadata, text, type EntityRow, type Metadata } from '../sheet/records';

/** A new system's type; it is an option too, so a new record's selector shows it. */
export const DEFAULT_MAGIC_TYPE = 'Hard Magic';
export const MAGIC_TYPES = [DEFAULT_MAGIC_TYPE, 'Magia Dura', 'Magia Blanda', 'Sistema Híbrido', 'Tecromancia', 'Alquimia', 'Poder Psíquico', 'Divino', 'Otro'] as const;
export const FREQUENCIES = ['Universal', 'Común', 'Poco común', 'Raro', 'Legendario', 'Único'] as const;

export const DEFAULT_CULTURE_TYPE = 'Étnica';
export const CULTURE_TYPES = [DEFAULT_CULTURE_TYPE, 'Etnia/Cultura', 'Religión', 'Orden/Filosofía', 'Subcultura', 'Civilización Antigua', 'Otro'] as const;

type Groups = Record<string, Metadata>;

const MAGIC_GROUPS = (): Groups => ({
  fundamentals: { source: '', cost: '', learning_method: '', rarity: 'Poco común' },
  rules: { limitations: '', price_of_failure: '', forbidden_arts: '', laws: '' },
  lore: { discovery: '', famous_users: '', cultural_impact: '' },
});

const CULTURE_GROUPS = (): Groups => ({
  identity: { language: '', social_structure: '', clothing: '', diet: '', taboos: '' },
  beliefs: { gods_entities: '', external_perception: '', afterlife: '', morals_vices: '', laws: '' },
  traditions: { festivals: '', rites_of_passage: '', symbols: '' },
  lore: { origins: '', territories: '', notable_figures: '' },
});

/** Each group taken whole or its default; other keys kept; the notes text. Throws on unreadable text. */
function withGroups(value: unknown, groups: Groups): Metadata {
  const stored = metadataOf(value);
  const meta: Metadata = { ...stored };
  for (const [group, fallback] of Object.entries(groups)) meta[group] = isObject(stored[group]) ? stored[group] : fallback;
  meta.notes = text(stored.notes);
  return meta;
}

export function magicMetaFrom(value: unknown): Metadata {
  const meta = withGroups(value, MAGIC_GROUPS());
  if (!Array.isArray(meta.spells)) meta.spells = [];
  if (!Array.isArray(meta.power_tiers)) meta.power_tiers = [{ level: 1, name: 'Iniciado', abilities: '' }];
  return meta;
}

export const cultureMetaFrom = (value: unknown): Metadata => withGroups(value, CULTURE_GROUPS());

export interface Tier {
  level: number;
  name: string;
  abilities: string;
}

/** A new tier's level is the count plus one; existing levels are never renumbered. */
export const addTier = (tiers: readonly Tier[]): Tier[] => [...tiers, { level: tiers.length + 1, name: 'Nuevo Rango', abilities: '' }];

/** The frequency chip of a system card: its text and tone. */
export function frequencyChip(row: EntityRow): { label: string; tone: 'amber' | 'purple' | 'pink' } {
  const label = text(pathValue(readMetadata(row.metadata), 'fundamentals.rarity')) || 'Común';
  return { label, tone: label === 'Legendario' || label === 'Único' ? 'amber' : label === 'Raro' ? 'purple' : 'pink' };
}

/** "Creencias" on a culture card: one for a pantheon plus the practised systems. */
export function beliefCount(row: EntityRow): number {
  const beliefs = readMetadata(row.metadata).beliefs;
  if (!isObject(beliefs)) return 0;
  return (text(beliefs.gods_entities) !== '' ? 1 : 0) + idList(beliefs.practiced_magic).length;
}

/** The kind of a table whose rows are name, type, description, image and the JSON columns. */
const simpleKind = (table: 'magic_systems' | 'cultures', defaultType: string): EntityKind => ({
  table,
  columns: ['novel_id', 'name', 'type', 'description', 'image', 'metadata', 'secondary_novels'],
  values: (row, home, isNew) => [
    home,
    text(row.name),
    isNew ? text(row.type) || defaultType : text(row.type),
    text(row.description),
    text(row.image),
    jsonText(row.metadata, '{}'),
    jsonText(row.secondary_novels, '[]'),
  ],
});

export const MAGIC_KIND = simpleKind('magic_systems', DEFAULT_MAGIC_TYPE);
export const CULTURE_KIND = simpleKind('cultures', DEFAULT_CULTURE_TYPE);

/** The 16:9 picture of a magic system or culture sheet, kept with the character pictures. */
export const widePicture = (prefix: string, cropTitle: string): SheetPicture => ({
  baseName: (id) => `${prefix}_${id !== undefined ? String(id) : Date.now()}`,
  store: saveCharacterImage,
  fallbackFolder: 'global',
  cropTitle,
  aspect: 16 / 9,
  placeholder: 'Subir Imagen',
  className: 'wb-wide-image',
  testId: `${prefix}-image`,
});
