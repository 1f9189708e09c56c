import { describe, expect, it } from 'vitest';
import type { EntityRow } from '../sheet/records';
import { consistencyCheck, displayOrder, eventAnalysisData, eventMetaFrom, inLane, moreIssues, sortDateFrom, toggleLane } from './timeline';

const event = (id: number, type: string, sort: number | undefined, participants: number[] = [], title = `E${id}`): EntityRow => ({
  id,
  title,
  type,
  metadata: JSON.stringify({ ...(sort === undefined ? {} : { sort_date: sort }), participants }),
});
const characters = [
  { id: 5, name: 'Ana' },
  { id: 7, name: 'Bruno' },
];
const messages = (events: EntityRow[]) => consistencyCheck(events, characters).map((issue) => `${issue.kind}: ${issue.message}`);

describe('the consistency check', () => {
  it.each<[string, EntityRow[], string[]]>([
    [
      'an appearance after death',
      [event(1, 'Nacimiento', 10, [5]), event(2, 'Fallecimiento', 50, [5]), event(3, 'Batalla', 60, [5], 'Asedio'), event(4, 'Otro', 10, [5])],
      ['warning: Ana aparece en "Asedio" después de su fallecimiento.'],
    ],
    [
      'an appearance before birth; the birth event itself raises nothing',
      [event(1, 'Batalla', -5, [7], 'Vado'), event(2, 'Nacimiento', 0, [7])],
      ['warning: Bruno aparece en "Vado" antes de nacer.'],
    ],
    [
      'two births: one error, the later one decides',
      [event(1, 'Nacimiento', 10, [5]), event(2, 'Nacimiento', 30, [5]), event(3, 'Otro', 20, [5], 'Boda')],
      ['error: Múltiples nacimientos detectados para Ana.', 'warning: Ana aparece en "Boda" antes de nacer.'],
    ],
    [
      'death before birth, duplicates first, characters by id',
      [event(1, 'Fallecimiento', 1, [7]), event(2, 'Nacimiento', 9, [7]), event(3, 'Fallecimiento', 2, [5]), event(4, 'Fallecimiento', 3, [5])],
      [
        'error: Múltiples fallecimientos detectados para Ana.',
        'error: Anacronismo crítico: Bruno fallece antes de nacer.',
        'warning: Bruno aparece en "E1" antes de nacer.',
        'warning: Bruno aparece en "E2" después de su fallecimiento.',
      ],
    ],
    ['equal birth and death raise nothing', [event(1, 'Nacimiento', 4, [5]), event(2, 'Fallecimiento', 4, [5]), event(3, 'Otro', 4, [5])], []],
    ['an unknown participant is "Personaje"', [event(1, 'Fallecimiento', 0, [99]), event(2, 'Otro', 1, [99], 'X')], ['warning: Personaje aparece en "X" después de su fallecimiento.']],
    ['unreadable metadata counts as no links', [{ id: 1, title: 'R', type: 'Nacimiento', metadata: '{broken' }], []],
  ])('%s', (_, events, expected) => {
    expect(messages(events)).toEqual(expected);
  });
});

describe('the timeline order and lanes', () => {
  it('sorts by sort_date, missing as 0, and keeps load order for equal values', () => {
    const events = [event(1, 'Otro', 100), event(2, 'Otro', -3), event(3, 'Otro', undefined), event(4, 'Otro', 100)];
    expect(displayOrder(events).map((entry) => entry.id)).toEqual([2, 3, 1, 4]);
  });

  it.each([
    ['Global', { participants: [] }, true],
    ['Personajes', { participants: [1] }, true],
    ['Personajes', { factions: [1] }, false],
    ['Facciones', { factions: [1] }, true],
    ['Ubicaciones', { locations: [] }, false],
  ] as const)('lane %s with %j: %s', (lane, metadata, expected) => {
    expect(inLane({ id: 1, metadata: JSON.stringify(metadata) }, lane)).toBe(expected);
  });

  it('adds lanes at the end and keeps the last one', () => {
    expect(toggleLane(['Global'], 'Facciones')).toEqual(['Global', 'Facciones']);
    expect(toggleLane(['Global', 'Facciones'], 'Global')).toEqual(['Facciones']);
    expect(toggleLane(['Facciones'], 'Facciones')).toEqual(['Facciones']);
  });

  it.each([
    [3, null],
    [4, '+1 inconsistencias más en el tejido temporal...'],
  ])('%i issues: last line %j', (count, line) => {
    expect(moreIssues(Array.from({ length: count }, () => ({ kind: 'warning' as const, message: '' })))).toBe(line);
  });

  it.each([
    ['-400', -400],
    ['12.9', 12],
    ['abc', 0],
    ['', 0],
  ])('"Orden Numérico" %j stores %i', (typed, stored) => {
    expect(sortDateFrom(typed)).toBe(stored);
  });
});

describe('the event in the editor and in the analysis', () => {
  it('keeps the six keys only and defaults the rest', () => {
    expect(eventMetaFrom({ factions: [3], extra: 1 })).toEqual({
      sort_date: 0,
      significance: 'Normal',
      locations: [],
      factions: [3],
      participants: [],
      consequences: '',
    });
  });

  it('sends names of participants and places, leaving out ids that do not resolve', () => {
    const meta = { ...eventMetaFrom({}), participants: [5, 8], locations: [2] };
    const data = eventAnalysisData({ title: 'T', event_date: 'Año 3' }, meta, {
      characters,
      locations: [{ id: 2, name: 'Puerto' }],
      factions: [],
    });
    expect([data.participants, data.locations, data.date, data.type]).toEqual([['Ana'], ['Puerto'], 'Año 3', 'Evento Histórico']);
  });
});
