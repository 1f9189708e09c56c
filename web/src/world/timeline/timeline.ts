import type { EntityKind } from '../sheet/entityStore';
import { findById, idList, includesText, jsonText, nameOf, readMetadata, text, type EntityRow, type Id, type NamedRow } from '../sheet/records';

export const EVENT_TYPES = [
  'Evento Histórico',
  'Era / Período',
  'Nacimiento',
  'Fallecimiento',
  'Batalla',
  'Tratado / Pacto',
  'Desastre',
  'Otro',
] as const;
export const DEFAULT_EVENT_TYPE = 'Evento Histórico';
export const ERA = 'Era / Período';
const BIRTH = 'Nacimiento';
const DEATH = 'Fallecimiento';

export const SIGNIFICANCES = ['Normal', 'Mayor', 'Crítico'] as const;

/** The metadata of an event as the editor holds it; other keys are dropped on save. */
export interface EventMeta {
  sort_date: number;
  significance: string;
  locations: Id[];
  factions: Id[];
  participants: Id[];
  consequences: string;
}

const sortValue = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? Math.trunc(value) : 0);

/** The editor's metadata for a stored value; throws on unreadable text (the editor logs it). */
export function eventMetaFrom(metadata: Record<string, unknown>): EventMeta {
  return {
    sort_date: sortValue(metadata.sort_date),
    significance: typeof metadata.significance === 'string' && metadata.significance !== '' ? metadata.significance : 'Normal',
    locations: idList(metadata.locations),
    factions: idList(metadata.factions),
    participants: idList(metadata.participants),
    consequences: text(metadata.consequences),
  };
}

/** An event's metadata for the list: unreadable metadata counts as an event without links. */
export const eventMeta = (event: EntityRow): EventMeta => eventMetaFrom(readMetadata(event.metadata));

/** "Orden Numérico": the integer part of what is typed; anything else is 0. */
export function sortDateFrom(typed: string): number {
  const value = Number.parseFloat(typed);
  return Number.isFinite(value) ? Math.trunc(value) : 0;
}

/** Events by `sort_date` ascending; equal values keep their load order. */
export function displayOrder<T extends EntityRow>(events: readonly T[]): T[] {
  return events
    .map((event, index) => ({ event, index, sort: eventMeta(event).sort_date }))
    .sort((a, b) => a.sort - b.sort || a.index - b.index)
    .map(({ event }) => event);
}

export const searchEvents = <T extends EntityRow>(events: readonly T[], search: string): T[] =>
  events.filter((event) => includesText(event.title, search));

export interface Issue {
  kind: 'error' | 'warning';
  message: string;
}

interface Life {
  birth?: number;
  death?: number;
  appearances: { title: string; type: string; at: number }[];
}

const byId = (a: string, b: string): number => {
  const [x, y] = [Number(a), Number(b)];
  if (Number.isFinite(x) && Number.isFinite(y)) return x - y;
  return a < b ? -1 : a > b ? 1 : 0;
};

/**
 * The temporal consistency check over the events in load order: duplicate
 * births and deaths first, then per character (ascending id) a death before
 * birth and every appearance before birth or after death. Comparisons are
 * strict; a value of 0 counts as set.
 */
export function consistencyCheck(events: readonly EntityRow[], characters: readonly NamedRow[]): Issue[] {
  const lives = new Map<string, Life>();
  const issues: Issue[] = [];
  const nameFor = (id: string) => nameOf(characters, id, 'Personaje');
  for (const event of events) {
    const meta = eventMeta(event);
    const type = text(event.type);
    for (const participant of meta.participants) {
      const key = String(participant);
      const life = lives.get(key) ?? { appearances: [] };
      lives.set(key, life);
      if (type === BIRTH) {
        if (life.birth !== undefined) issues.push({ kind: 'error', message: `Múltiples nacimientos detectados para ${nameFor(key)}.` });
        life.birth = meta.sort_date;
      } else if (type === DEATH) {
        if (life.death !== undefined) issues.push({ kind: 'error', message: `Múltiples fallecimientos detectados para ${nameFor(key)}.` });
        life.death = meta.sort_date;
      }
      life.appearances.push({ title: text(event.title), type, at: meta.sort_date });
    }
  }
  for (const key of [...lives.keys()].sort(byId)) {
    const life = lives.get(key) as Life;
    const name = nameFor(key);
    const { birth, death } = life;
    if (birth !== undefined && death !== undefined && death < birth) {
      issues.push({ kind: 'error', message: `Anacronismo crítico: ${name} fallece antes de nacer.` });
    }
    for (const seen of life.appearances) {
      if (birth !== undefined && seen.at < birth && seen.type !== BIRTH) {
        issues.push({ kind: 'warning', message: `${name} aparece en "${seen.title}" antes de nacer.` });
      }
      if (death !== undefined && seen.at > death && seen.type !== DEATH) {
        issues.push({ kind: 'warning', message: `${name} aparece en "${seen.title}" después de su fallecimiento.` });
      }
    }
  }
  return issues;
}

export const SHOWN_ISSUES = 3;

/** The panel's last line, when more issues exist than it shows. */
export function moreIssues(issues: readonly Issue[]): string | null {
  const more = issues.length - SHOWN_ISSUES;
  return more > 0 ? `+${more} inconsistencias más en el tejido temporal...` : null;
}

export const LANES = ['Global', 'Personajes', 'Facciones', 'Ubicaciones'] as const;
export type Lane = (typeof LANES)[number];

export function inLane(event: EntityRow, lane: Lane): boolean {
  const meta = eventMeta(event);
  if (lane === 'Personajes') return meta.participants.length > 0;
  if (lane === 'Facciones') return meta.factions.length > 0;
  if (lane === 'Ubicaciones') return meta.locations.length > 0;
  return true;
}

/** A lane toggled on goes to the end; the last lane stays. */
export function toggleLane(lanes: readonly Lane[], lane: Lane): Lane[] {
  if (!lanes.includes(lane)) return [...lanes, lane];
  return lanes.length === 1 ? [...lanes] : lanes.filter((other) => other !== lane);
}

export interface EventLists {
  locations: readonly NamedRow[];
  factions: readonly NamedRow[];
  characters: readonly NamedRow[];
}

/** Names of the ids that resolve; ids no longer in the list are left out. */
const namesOf = (list: readonly NamedRow[], ids: readonly Id[]): string[] =>
  ids.map((id) => findById(list, id)?.name).filter((name): name is string => typeof name === 'string' && name !== '');

/** What the analysis is sent: names of the participants and places, not their ids. */
export function eventAnalysisData(row: EntityRow, meta: EventMeta, lists: EventLists) {
  return {
    title: text(row.title),
    date: text(row.event_date),
    type: text(row.type) || DEFAULT_EVENT_TYPE,
    description: text(row.description),
    significance: meta.significance,
    consequences: meta.consequences,
    participants: namesOf(lists.characters, meta.participants),
    locations: namesOf(lists.locations, meta.locations),
  };
}

/** The columns an event is written with, in statement order. */
export const EVENT_COLUMNS = ['novel_id', 'title', 'event_date', 'type', 'description', 'image', 'metadata', 'secondary_novels'] as const;

export function eventValues(row: EntityRow, home: Id | null): unknown[] {
  return [
    home,
    text(row.title),
    text(row.event_date),
    text(row.type) || DEFAULT_EVENT_TYPE,
    text(row.description),
    text(row.image),
    jsonText(row.metadata, '{}'),
    jsonText(row.secondary_novels, '[]'),
  ];
}


export const EVENT_KIND: EntityKind = { table: 'timeline_events', columns: EVENT_COLUMNS, values: eventValues };
