import { attributesOf } from '../sheet/AttributeList';
import {
  filledPercent,
  findById,
  groupOf,
  idList,
  isObject,
  jsonText,
  metadataOf,
  pathValue,
  readMetadata,
  sameId,
  text,
  type EntityRow,
  type Id,
  type Metadata,
  type NamedRow,
} from '../sheet/records';
import type { EntityKind } from '../sheet/entityStore';

export const LOCATION_TYPES = [
  'Universo',
  'Galaxia',
  'Sistema Solar',
  'Planeta',
  'Satélite',
  'Continente',
  'País',
  'Región',
  'Ciudad',
  'Pueblo',
  'Barrio',
  'Edificio',
  'Habitación',
  'Industrial',
  'Místico',
  'Espacio',
  'Otro',
] as const;
export const DEFAULT_LOCATION_TYPE = 'Región';
/** The types whose sheet shows "Leyes de la Realidad". */
export const COSMIC_TYPES: readonly string[] = ['Universo', 'Galaxia', 'Planeta'];

export const ACCESSIBILITY = ['Público', 'Restringido', 'Oculto', 'Privado', 'Inaccesible'] as const;

export const WEALTH_LEVELS = [
  ['', '-- No Especificado --'],
  ['pobre', 'Pobre / Subsistencia'],
  ['modesto', 'Modesto / Autosuficiente'],
  ['rico', 'Próspero / Rico'],
  ['lujoso', 'Lujoso / Exorbitante'],
] as const;

export type RadarKey = 'natural' | 'safety' | 'tech' | 'population';
export type Radar = Record<RadarKey, number>;

export const RADAR: readonly (readonly [RadarKey, string, readonly string[]])[] = [
  ['natural', 'Recursos Naturales', ['Esterilidad absoluta', 'Recursos escasos', 'Equilibrio natural', 'Abundancia', 'Paraíso virgen']],
  ['safety', 'Seguridad / Paz', ['Zona de guerra', 'Inestabilidad', 'Vigilancia moderada', 'Paz civil', 'Utopía absoluta']],
  ['tech', 'Desarrollo Tecnológico', ['Prehistórico', 'Nivel industrial', 'Era espacial', 'Alta tecnología', 'Singularidad']],
  ['population', 'Densidad de Población', ['Inhabitado', 'Asentamientos rurales', 'Densidad media', 'Metrópolis', 'Superpoblado']],
];

/** The description of a slider value: index min(floor(value ÷ 21), 4). */
export const radarDescription = (descriptions: readonly string[], value: number): string =>
  descriptions[Math.min(Math.floor(value / 21), 4)] ?? '';

export const RADAR_PRESETS: readonly (readonly [string, Radar])[] = [
  ['Utopía', { natural: 90, safety: 100, tech: 80, population: 40 }],
  ['Páramo', { natural: 10, safety: 10, tech: 5, population: 5 }],
  ['Metrópolis', { natural: 20, safety: 60, tech: 90, population: 100 }],
  ['Ciberpunk', { natural: 5, safety: 20, tech: 100, population: 95 }],
  ['Místico', { natural: 100, safety: 80, tech: 0, population: 10 }],
  ['Militar', { natural: 40, safety: 95, tech: 85, population: 60 }],
];

export interface TagFieldOptions {
  label: string;
  path: string;
  placeholder: string;
  suggestions: readonly string[];
}

const tag = (label: string, path: string, placeholder: string, suggestions: readonly string[]): TagFieldOptions => ({ label, path, placeholder, suggestions });

export const TAGS = {
  flora: tag('Flora & Recursos Vegetales', 'geography.ecosystem.flora', 'Pinos de cristal, Musgo...', ['Bosques', 'Jungla', 'Desierto', 'Hongos', 'Líquenes']),
  fauna: tag('Fauna & Seres Vivos', 'geography.ecosystem.fauna', 'Lobos de sombra, Aves...', ['Depredadores', 'Aves', 'Bestias de Carga', 'Insectos', 'Acuáticos']),
  climate: tag('Clima Habitual', 'geography.climate', 'Gélido, Tropical...', ['Gélido', 'Tropical', 'Árido', 'Templado', 'Tormentoso']),
  terrain: tag('Terreno Dominante', 'geography.terrain', 'Montañoso, Llanuras...', ['Montañoso', 'Boscoso', 'Desértico', 'Pantano', 'Volcánico']),
  atmosphere: tag('Atmósfera / Aire', 'geography.atmosphere', 'Respirable, Nociva...', ['Respirable', 'Tóxica', 'Sin Oxígeno', 'Densa', 'Tenue']),
  gravity: tag('Gravedad', 'geography.gravity', '1.0G, Microgravedad...', ['1.0G (Estándar)', 'Baja (0.4G)', 'Alta (2.5G)', 'Nula', 'Variable']),
  population: tag('Demografía Principal', 'society.population', 'Humanos, Elfos...', ['Humanos', 'Raza Mixta', 'Autómatas', 'Nómadas', 'Aristocracia']),
  government: tag('Sistema de Gobierno', 'society.government', 'Monarquía, Corporatocracia...', ['Imperio', 'República', 'Teocracia', 'Anarquía', 'Ley Marcial']),
  trade: tag('Foco Comercial', 'society.trade_focus', 'Minería, Turismo...', ['Agricultura', 'Tecnología', 'Mercado Negro', 'Pesca', 'Manufactura']),
} as const;

export const DEFAULT_COLOR_HEX = '#1f232b';
export const DEFAULT_ACCENT = '#3b82f6';

const defaults = () => ({
  geography: { climate: '', terrain: '', gravity: '', atmosphere: '', resources_radar: { natural: 50, safety: 50, tech: 50, population: 50 } },
  society: { population: '', government: '', economy: '', culture: '', reality_laws: '', illegal_items: [] as string[], accessibility: 'Público' },
  lore: { history: '', myths: '', conflicts: '', pois: [] as unknown[] },
  technical: { coordinates: '', surface_area: '', orbital_period: '' },
});

/**
 * The sheet's metadata for a stored value: each group merged key by key over
 * its defaults, the custom attributes, and the "Notas" text. Other top-level
 * keys are dropped. Throws on unreadable text (the sheet logs it).
 */
export function locationMetaFrom(value: unknown): Metadata {
  const stored = metadataOf(value);
  const base = defaults();
  return {
    geography: { ...base.geography, ...groupOf(stored, 'geography') },
    society: { ...base.society, ...groupOf(stored, 'society') },
    lore: { ...base.lore, ...groupOf(stored, 'lore') },
    technical: { ...base.technical, ...groupOf(stored, 'technical') },
    customAttributes: attributesOf(stored.customAttributes),
    notes: text(stored.notes),
  };
}

/** The metadata of a location read for a list; unreadable counts as the defaults. */
export function locationMeta(row: EntityRow): Metadata {
  try {
    return locationMetaFrom(row.metadata);
  } catch {
    return locationMetaFrom({});
  }
}

/** Sets a dotted path, copying each object on the way. */
export function withPath(source: Metadata, path: string, value: unknown): Metadata {
  const [key, ...rest] = path.split('.');
  if (rest.length === 0) return { ...source, [key]: value };
  const inner = isObject(source[key]) ? (source[key] as Metadata) : {};
  return { ...source, [key]: withPath(inner, rest.join('.'), value) };
}

const DETAIL_SLOTS = ['geography.climate', 'geography.terrain', 'geography.sensory.colors', 'society.government'];

/** Six slots: name, type and four of the metadata. */
export function detailScore(row: EntityRow): number {
  const meta = locationMeta(row);
  return filledPercent([row.name, row.type, ...DETAIL_SLOTS.map((path) => pathValue(meta, path))]);
}

/** The rounded mean of the detail scores, 0 without locations. */
export const globalDetail = (rows: readonly EntityRow[]): number =>
  rows.length === 0 ? 0 : Math.round(rows.reduce((sum, row) => sum + detailScore(row), 0) / rows.length);

export const scoreTone = (score: number): string => (score > 80 ? 'score-high' : score > 40 ? 'score-mid' : 'score-low');

const DENSITY_SLOTS = [
  'geography.climate',
  'geography.terrain',
  'geography.sensory.scent',
  'geography.sensory.colors',
  'society.government',
  'society.economy',
];

/** "Densidad de Mundo": the detail slots plus scent and economy, and the milestones when kept as a list. */
export function worldDensity(name: unknown, type: unknown, meta: Metadata): number {
  const milestones = pathValue(meta, 'lore.milestones');
  const values = [name, type, ...DENSITY_SLOTS.map((path) => pathValue(meta, path))];
  if (Array.isArray(milestones)) values.push(milestones.length > 0);
  return filledPercent(values);
}

export function radarOf(meta: Metadata): Radar {
  const stored = pathValue(meta, 'geography.resources_radar');
  const value = (key: RadarKey) => {
    const number = isObject(stored) ? stored[key] : undefined;
    return typeof number === 'number' && Number.isFinite(number) ? number : 0;
  };
  return { natural: value('natural'), safety: value('safety'), tech: value('tech'), population: value('population') };
}

/** The sheet's accent: the sovereign faction's primary colour, or blue. */
export function accentColour(meta: Metadata, factions: readonly NamedRow[]): string {
  const faction = findById(factions, pathValue(meta, 'society.faction_id'));
  if (!faction) return DEFAULT_ACCENT;
  const primary = pathValue(readMetadata(faction.metadata), 'colors.primary');
  return typeof primary === 'string' && primary !== '' ? primary : DEFAULT_ACCENT;
}

/**
 * The locations that may enclose `self`: every other location that is not
 * inside it, so that no location becomes its own ancestor.
 */
export function parentChoices<T extends EntityRow>(locations: readonly T[], self: Id | undefined): T[] {
  if (self === undefined) return [...locations];
  const inside = new Set<string>([String(self)]);
  // Walk down from `self` until no more children turn up; a stored cycle ends the walk too.
  let grew = true;
  while (grew) {
    grew = false;
    for (const location of locations) {
      if (!inside.has(String(location.id)) && location.parent_id !== null && location.parent_id !== undefined && inside.has(String(location.parent_id))) {
        inside.add(String(location.id));
        grew = true;
      }
    }
  }
  return locations.filter((location) => !inside.has(String(location.id)));
}

/** The characters whose sheet places them here. */
export const residentsOf = <T extends NamedRow>(characters: readonly T[], id: Id | undefined): T[] =>
  id === undefined ? [] : characters.filter((character) => sameId(pathValue(readMetadata(character.metadata), 'vitals.location_id'), id));

/** The timeline events that list this location. */
export const eventsAt = <T extends NamedRow>(events: readonly T[], id: Id | undefined): T[] =>
  id === undefined ? [] : events.filter((event) => idList(readMetadata(event.metadata).locations).some((other) => sameId(other, id)));

export interface MapView {
  zoom: number;
  pan: { x: number; y: number };
}

export interface MapBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The layer point under the pointer, in percent of the box: what a click pins. */
export function mapPoint(pointer: { x: number; y: number }, box: MapBox, view: MapView): { x: number; y: number } {
  const along = (offset: number, pan: number, size: number) => (((offset - pan - size / 2) / view.zoom + size / 2) / size) * 100;
  return { x: along(pointer.x - box.left, view.pan.x, box.width), y: along(pointer.y - box.top, view.pan.y, box.height) };
}

export const MIN_ZOOM = 1;
export const MAX_ZOOM = 5;
export const ZOOM_STEP = 0.5;
export const clampZoom = (zoom: number): number => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));

export const LOCATION_COLUMNS = ['novel_id', 'name', 'type', 'description', 'image', 'parent_id', 'metadata', 'secondary_novels'] as const;

export const LOCATION_KIND: EntityKind = {
  table: 'locations',
  columns: LOCATION_COLUMNS,
  values: (row, home, isNew) => [
    home,
    text(row.name),
    isNew ? text(row.type) || DEFAULT_LOCATION_TYPE : text(row.type),
    text(row.description),
    text(row.image),
    row.parent_id ?? null,
    jsonText(row.metadata, '{}'),
    jsonText(row.secondary_novels, '[]'),
  ],
};
