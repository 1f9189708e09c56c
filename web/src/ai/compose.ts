import {
  AI_PROMPTS,
  CREATURE_ANALYSIS_PROMPT,
  DATA_PLACEHOLDER,
  EVENT_ANALYSIS_PROMPT,
  PLOT_DIAGNOSIS_PROMPT,
} from './prompts';

// How each analysis request is put together from a prompt and the screen's
// data. Pure functions: what they return is exactly the instruction sent.

/** The record analyses of the `AI_PROMPTS` table: the heading and the data members, in the order sent. */
export const RECORD_ANALYSES = {
  CHARACTER_ANALYSIS: {
    heading: 'DATOS DEL PERSONAJE:',
    members: ['name', 'role', 'vitals', 'traits', 'psychology', 'biography'],
  },
  LOCATION_ANALYSIS: { heading: 'DATOS DEL LUGAR:', members: ['name', 'type', 'description', 'metadata'] },
  FACTION_ANALYSIS: { heading: 'DATOS DE LA FACCIÓN:', members: ['name', 'type', 'description', 'metadata'] },
  ITEM_ANALYSIS: { heading: 'DATOS DEL OBJETO:', members: ['name', 'type', 'description', 'metadata', 'rarity'] },
  MAGIC_ANALYSIS: { heading: 'DATOS DEL SISTEMA:', members: ['name', 'type', 'description', 'metadata'] },
  CULTURE_ANALYSIS: { heading: 'DATOS DE LA CULTURA:', members: ['name', 'type', 'description', 'metadata'] },
} as const;

export type RecordAnalysisKey = keyof typeof RECORD_ANALYSES;

/** The data of a record analysis: the working values of the editor, unsaved edits included. */
export type RecordData<K extends RecordAnalysisKey> = Record<(typeof RECORD_ANALYSES)[K]['members'][number], unknown>;

export const EVENT_MEMBERS = [
  'title',
  'date',
  'type',
  'description',
  'significance',
  'consequences',
  'participants',
  'locations',
] as const;
export const CREATURE_MEMBERS = ['name', 'type', 'description', 'biology', 'ecology', 'abilities'] as const;

/** An event as sent: `date` is the event's `event_date`. */
export type EventData = Record<(typeof EVENT_MEMBERS)[number], unknown>;
/** A creature as sent: `type` is the creature's `species_type`. */
export type CreatureData = Record<(typeof CREATURE_MEMBERS)[number], unknown>;

export interface PlotChapter {
  id: unknown;
  title: unknown;
  summary: unknown;
  characters: unknown;
}

export interface PlotConnection {
  from: unknown;
  to: unknown;
  label: unknown;
}

export interface PlotMap {
  chapters: readonly PlotChapter[];
  connections: readonly PlotConnection[];
}

/** A character of the chapter's cast, with its parsed metadata (where `vitals` lives). */
export interface CastMember {
  name: string;
  biography?: string | null;
  metadata: Record<string, unknown>;
}

/**
 * A copy holding exactly the named members in the named order: the order of
 * the JSON sent must not depend on how the caller built its object.
 */
function ordered<K extends string>(data: Readonly<Record<K, unknown>>, members: readonly K[]): Record<K, unknown> {
  const copy = {} as Record<K, unknown>;
  for (const member of members) copy[member] = data[member];
  return copy;
}

function pretty(value: unknown): string {
  return JSON.stringify(value, null, 2);
}

/** Puts the data into an inline prompt. Split and join, because `replace` would read "$&" in the data as a pattern. */
function fillPrompt(prompt: string, data: string): string {
  return prompt.split(DATA_PLACEHOLDER).join(data);
}

export function recordInstruction<K extends RecordAnalysisKey>(key: K, data: RecordData<K>): string {
  const { heading, members } = RECORD_ANALYSES[key];
  return `${AI_PROMPTS[key]}\n\n${heading}\n${pretty(ordered<string>(data, members))}`;
}

export function eventInstruction(event: EventData): string {
  return fillPrompt(EVENT_ANALYSIS_PROMPT, pretty(ordered(event, EVENT_MEMBERS)));
}

export function creatureInstruction(creature: CreatureData): string {
  return fillPrompt(CREATURE_ANALYSIS_PROMPT, pretty(ordered(creature, CREATURE_MEMBERS)));
}

export function plotDiagnosisInstruction(map: PlotMap): string {
  const compact = {
    chapters: map.chapters.map((chapter) => ordered(chapter, ['id', 'title', 'summary', 'characters'])),
    connections: map.connections.map((connection) => ordered(connection, ['from', 'to', 'label'])),
  };
  return fillPrompt(PLOT_DIAGNOSIS_PROMPT, JSON.stringify(compact));
}

function vital(member: CastMember, name: 'nicknames' | 'rank'): string {
  const vitals = member.metadata.vitals;
  const value = vitals !== null && typeof vitals === 'object' ? (vitals as Record<string, unknown>)[name] : undefined;
  return typeof value === 'string' ? value : '';
}

function loreBlock(member: CastMember): string {
  const nicknames = vital(member, 'nicknames');
  const rank = vital(member, 'rank');
  const title =
    `PERSONAJE: ${member.name}` + (nicknames ? ` (Apodos: ${nicknames})` : '') + (rank ? ` [RANGO: ${rank}]` : '');
  return `${title}\nBIO: ${member.biography ?? ''}\nNOTAS: ${JSON.stringify(member.metadata)}`;
}

/** `LORE_CHECK` with one block per character of the chapter's cast, in the order given. */
export function loreCheckInstruction(cast: readonly CastMember[]): string {
  return `${AI_PROMPTS.LORE_CHECK}\n\nINFORMACIÓN DE CONTEXTO (LORE):\n${cast.map(loreBlock).join('\n\n---\n\n')}`;
}

function sceneCharacter(member: CastMember): string {
  const nicknames = vital(member, 'nicknames');
  const rank = vital(member, 'rank');
  return (rank ? `${rank} ` : '') + member.name + (nicknames ? ` (${nicknames})` : '');
}

/** `WHAT_NEXT` with the scene objective and the characters in the scene. */
export function whatNextInstruction(objective: string | null | undefined, cast: readonly CastMember[]): string {
  return (
    `${AI_PROMPTS.WHAT_NEXT}\n\n` +
    `OBJETIVO DE LA ESCENA: ${objective || 'Sin objetivo definido'}\n` +
    `PERSONAJES EN ESCENA: ${cast.map(sceneCharacter).join(', ')}`
  );
}
