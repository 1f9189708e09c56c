import { describe, expect, it } from 'vitest';
import {
  creatureInstruction,
  eventInstruction,
  loreCheckInstruction,
  plotDiagnosisInstruction,
  recordInstruction,
  whatNextInstruction,
  type CastMember,
  type RecordAnalysisKey,
} from './compose';
import { AI_PROMPTS, CREATURE_ANALYSIS_PROMPT, EVENT_ANALYSIS_PROMPT, PLOT_DIAGNOSIS_PROMPT } from './prompts';

const INDENT = ' '.repeat(12);

describe('prompt texts', () => {
  // Line counts and the lines that end in a blank: an editor that trims
  // trailing blanks or re-wraps a prompt changes what is sent.
  const shapes: [string, string, number, number[]][] = [
    ['STYLE_AND_VOICE', AI_PROMPTS.STYLE_AND_VOICE, 6, [0, 1, 2]],
    ['REPETITIONS', AI_PROMPTS.REPETITIONS, 3, [0]],
    ['SENTENCE_STRUCTURE', AI_PROMPTS.SENTENCE_STRUCTURE, 3, [0]],
    ['ADVERBS_AND_WEAK_VERBS', AI_PROMPTS.ADVERBS_AND_WEAK_VERBS, 3, [0]],
    ['CHAPTER_SUMMARY', AI_PROMPTS.CHAPTER_SUMMARY, 1, []],
    ['LORE_CHECK', AI_PROMPTS.LORE_CHECK, 4, [0]],
    ['WHAT_NEXT', AI_PROMPTS.WHAT_NEXT, 2, [0]],
    ['PACING_ANALYSIS', AI_PROMPTS.PACING_ANALYSIS, 3, [1]],
    ['CHARACTER_ANALYSIS', AI_PROMPTS.CHARACTER_ANALYSIS, 13, []],
    ['MAGIC_ANALYSIS', AI_PROMPTS.MAGIC_ANALYSIS, 7, []],
    ['FACTION_ANALYSIS', AI_PROMPTS.FACTION_ANALYSIS, 7, []],
    ['LOCATION_ANALYSIS', AI_PROMPTS.LOCATION_ANALYSIS, 6, []],
    ['ITEM_ANALYSIS', AI_PROMPTS.ITEM_ANALYSIS, 6, []],
    ['CULTURE_ANALYSIS', AI_PROMPTS.CULTURE_ANALYSIS, 7, []],
    ['PLOT_TWIST', AI_PROMPTS.PLOT_TWIST, 1, []],
    ['SCENE_STAGING', AI_PROMPTS.SCENE_STAGING, 1, []],
    ['event', EVENT_ANALYSIS_PROMPT, 16, [1, 4, 9]],
    ['creature', CREATURE_ANALYSIS_PROMPT, 16, [1, 4, 9]],
    ['plot diagnosis', PLOT_DIAGNOSIS_PROMPT, 5, [2, 3]],
  ];

  it('has sixteen keyed prompts', () => {
    expect(Object.keys(AI_PROMPTS)).toHaveLength(16);
  });

  it.each(shapes)('%s keeps its lines', (_name, prompt, count, endingInBlank) => {
    const lines = prompt.split('\n');
    expect(lines).toHaveLength(count);
    expect(lines.flatMap((line, index) => (line.endsWith(' ') ? [index] : []))).toEqual(endingInBlank);
    expect(prompt).not.toMatch(/^\s|\n$/);
  });

  it.each([EVENT_ANALYSIS_PROMPT, CREATURE_ANALYSIS_PROMPT, PLOT_DIAGNOSIS_PROMPT])(
    'inline prompt indents every further line by twelve blanks and takes its data once',
    (prompt) => {
      const [, ...rest] = prompt.split('\n');
      expect(rest.every((line) => line.startsWith(INDENT))).toBe(true);
      expect(rest.filter((line) => line.trim() === '').every((line) => line === INDENT)).toBe(true);
      expect(prompt.split('{DATA}')).toHaveLength(2);
    },
  );
});

describe('record analyses', () => {
  // Data given in a scrambled order, with a member too many: the sent
  // object has exactly the analysis' members in its order.
  const cases: { key: RecordAnalysisKey; data: Record<string, unknown>; expected: string }[] = [
    {
      key: 'CHARACTER_ANALYSIS',
      data: {
        biography: 'Nació en "Falken".',
        psychology: { fears: ['el mar'] },
        traits: [],
        vitals: { age: '30', rank: '' },
        role: 'Protagonista',
        name: 'Ana',
        image: 'no se envía',
      },
      expected:
        'DATOS DEL PERSONAJE:\n{\n  "name": "Ana",\n  "role": "Protagonista",\n  "vitals": {\n    "age": "30",\n' +
        '    "rank": ""\n  },\n  "traits": [],\n  "psychology": {\n    "fears": [\n      "el mar"\n    ]\n  },\n' +
        '  "biography": "Nació en \\"Falken\\"."\n}',
    },
    {
      key: 'LOCATION_ANALYSIS',
      data: { metadata: { climate: 'frío' }, description: '', type: 'Ciudad', name: 'Falken' },
      expected:
        'DATOS DEL LUGAR:\n{\n  "name": "Falken",\n  "type": "Ciudad",\n  "description": "",\n' +
        '  "metadata": {\n    "climate": "frío"\n  }\n}',
    },
    {
      key: 'FACTION_ANALYSIS',
      data: { type: 'Gremio', name: 'Cuervos', description: 'x', metadata: {} },
      expected: 'DATOS DE LA FACCIÓN:\n{\n  "name": "Cuervos",\n  "type": "Gremio",\n  "description": "x",\n  "metadata": {}\n}',
    },
    {
      key: 'ITEM_ANALYSIS',
      data: { rarity: 'Legendario', metadata: {}, name: 'Espada', type: 'Arma', description: null },
      expected:
        'DATOS DEL OBJETO:\n{\n  "name": "Espada",\n  "type": "Arma",\n  "description": null,\n  "metadata": {},\n' +
        '  "rarity": "Legendario"\n}',
    },
    {
      key: 'MAGIC_ANALYSIS',
      data: { name: 'Runas', type: 'Hard', description: 'd', metadata: { cost: 'sangre' } },
      expected:
        'DATOS DEL SISTEMA:\n{\n  "name": "Runas",\n  "type": "Hard",\n  "description": "d",\n' +
        '  "metadata": {\n    "cost": "sangre"\n  }\n}',
    },
    {
      key: 'CULTURE_ANALYSIS',
      data: { name: 'Nómadas', type: 'Tribu', description: 'd', metadata: {} },
      expected: 'DATOS DE LA CULTURA:\n{\n  "name": "Nómadas",\n  "type": "Tribu",\n  "description": "d",\n  "metadata": {}\n}',
    },
  ];

  it.each(cases)('$key', ({ key, data, expected }) => {
    expect(recordInstruction(key, data as never)).toBe(`${AI_PROMPTS[key]}\n\n${expected}`);
  });
});

describe('inline prompts', () => {
  const fill = (prompt: string, data: string): string => {
    const [before, after] = prompt.split('{DATA}');
    return before + data + after;
  };

  it('event: indented data whose further lines keep only their own indentation', () => {
    const instruction = eventInstruction({
      locations: [3],
      participants: [1, 2],
      consequences: 'Cuesta $& y $1',
      significance: 'alta',
      description: 'd',
      type: 'Batalla',
      date: '1200',
      title: 'Caída',
    });
    const data =
      '{\n  "title": "Caída",\n  "date": "1200",\n  "type": "Batalla",\n  "description": "d",\n' +
      '  "significance": "alta",\n  "consequences": "Cuesta $& y $1",\n  "participants": [\n    1,\n    2\n  ],\n' +
      '  "locations": [\n    3\n  ]\n}';
    expect(instruction).toBe(fill(EVENT_ANALYSIS_PROMPT, data));
    expect(instruction).toContain(`\n${INDENT}DATOS DEL EVENTO:\n${INDENT}{\n  "title": "Caída",\n`);
  });

  it('creature', () => {
    const instruction = creatureInstruction({
      abilities: ['vuelo'],
      ecology: {},
      biology: { diet: 'carne' },
      description: 'd',
      type: 'Dragón',
      name: 'Wyrm',
    });
    const data =
      '{\n  "name": "Wyrm",\n  "type": "Dragón",\n  "description": "d",\n  "biology": {\n    "diet": "carne"\n  },\n' +
      '  "ecology": {},\n  "abilities": [\n    "vuelo"\n  ]\n}';
    expect(instruction).toBe(fill(CREATURE_ANALYSIS_PROMPT, data));
  });

  it.each([
    { name: 'empty board', map: { chapters: [], connections: [] }, data: '{"chapters":[],"connections":[]}' },
    {
      name: 'chapters and connections',
      map: {
        chapters: [{ characters: [1], summary: 's', title: 'Uno', id: 7, position: { x: 1 } }],
        connections: [{ label: 'causa', to: '8', from: '7' }],
      },
      data: '{"chapters":[{"id":7,"title":"Uno","summary":"s","characters":[1]}],"connections":[{"from":"7","to":"8","label":"causa"}]}',
    },
  ])('plot diagnosis: $name as compact JSON', ({ map, data }) => {
    expect(plotDiagnosisInstruction(map)).toBe(fill(PLOT_DIAGNOSIS_PROMPT, data));
  });
});

const ANA: CastMember = {
  name: 'Ana',
  biography: 'Piloto.',
  metadata: { vitals: { nicknames: 'Raven, A', rank: 'Capitana' }, tags: [] },
};
const BRUNO: CastMember = { name: 'Bruno', biography: null, metadata: { vitals: { nicknames: '', rank: '' } } };
const CARLA: CastMember = { name: 'Carla', metadata: {} };

describe('LORE_CHECK context', () => {
  const heading = `${AI_PROMPTS.LORE_CHECK}\n\nINFORMACIÓN DE CONTEXTO (LORE):\n`;
  it.each([
    { name: 'no cast', cast: [], context: '' },
    {
      name: 'nicknames and rank',
      cast: [ANA],
      context:
        'PERSONAJE: Ana (Apodos: Raven, A) [RANGO: Capitana]\nBIO: Piloto.\n' +
        'NOTAS: {"vitals":{"nicknames":"Raven, A","rank":"Capitana"},"tags":[]}',
    },
    {
      name: 'blocks in cast order',
      cast: [BRUNO, CARLA],
      context:
        'PERSONAJE: Bruno\nBIO: \nNOTAS: {"vitals":{"nicknames":"","rank":""}}\n\n---\n\n' +
        'PERSONAJE: Carla\nBIO: \nNOTAS: {}',
    },
  ])('$name', ({ cast, context }) => {
    expect(loreCheckInstruction(cast)).toBe(heading + context);
  });
});

describe('WHAT_NEXT context', () => {
  it.each([
    { objective: '', cast: [], lines: 'OBJETIVO DE LA ESCENA: Sin objetivo definido\nPERSONAJES EN ESCENA: ' },
    { objective: null, cast: [CARLA], lines: 'OBJETIVO DE LA ESCENA: Sin objetivo definido\nPERSONAJES EN ESCENA: Carla' },
    {
      objective: 'Revelar la traición',
      cast: [ANA, BRUNO, CARLA],
      lines:
        'OBJETIVO DE LA ESCENA: Revelar la traición\n' +
        'PERSONAJES EN ESCENA: Capitana Ana (Raven, A), Bruno, Carla',
    },
  ])('objective $objective, $cast.length characters', ({ objective, cast, lines }) => {
    expect(whatNextInstruction(objective, cast)).toBe(`${AI_PROMPTS.WHAT_NEXT}\n\n${lines}`);
  });
});
