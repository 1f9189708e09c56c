import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  ANALYSIS_MESSAGES,
  analyzeAdverbsAndWeakVerbs,
  analyzeCharacter,
  analyzeCreature,
  analyzeCulture,
  analyzeEvent,
  analyzeFaction,
  analyzeItem,
  analyzeLocation,
  analyzeMagicSystem,
  analyzePacing,
  analyzeRepetitions,
  analyzeSentenceStructure,
  analyzeStyleAndVoice,
  checkLore,
  diagnosePlot,
  suggestPlotTwist,
  suggestSceneStaging,
  suggestWhatNext,
  summarizeChapter,
} from './analyses';
import { analyzeText } from './client';
import {
  creatureInstruction,
  eventInstruction,
  loreCheckInstruction,
  plotDiagnosisInstruction,
  recordInstruction,
  whatNextInstruction,
} from './compose';
import { AI_PROMPTS } from './prompts';

// The analyses with the provider client replaced: what each one sends, and
// how it reads the reply. The client itself is tested against fake providers.

vi.mock('./client', () => ({ analyzeText: vi.fn() }));
const send = vi.mocked(analyzeText);

const CHAPTER = '<p>Diez letras <b>y</b> más</p>';
const CAST = [{ name: 'Ana', metadata: { vitals: { rank: 'Capitana' } } }];

beforeEach(() => {
  send.mockReset();
  send.mockResolvedValue('Informe');
});

describe('chapter analyses', () => {
  const cases: { name: string; run: (html: string) => Promise<string>; instruction: string }[] = [
    { name: 'STYLE_AND_VOICE', run: analyzeStyleAndVoice, instruction: AI_PROMPTS.STYLE_AND_VOICE },
    { name: 'REPETITIONS', run: analyzeRepetitions, instruction: AI_PROMPTS.REPETITIONS },
    { name: 'SENTENCE_STRUCTURE', run: analyzeSentenceStructure, instruction: AI_PROMPTS.SENTENCE_STRUCTURE },
    { name: 'ADVERBS_AND_WEAK_VERBS', run: analyzeAdverbsAndWeakVerbs, instruction: AI_PROMPTS.ADVERBS_AND_WEAK_VERBS },
    { name: 'PACING_ANALYSIS', run: analyzePacing, instruction: AI_PROMPTS.PACING_ANALYSIS },
    { name: 'PLOT_TWIST', run: suggestPlotTwist, instruction: AI_PROMPTS.PLOT_TWIST },
    { name: 'SCENE_STAGING', run: suggestSceneStaging, instruction: AI_PROMPTS.SCENE_STAGING },
    { name: 'LORE_CHECK', run: (html) => checkLore(html, CAST), instruction: loreCheckInstruction(CAST) },
    {
      name: 'WHAT_NEXT',
      run: (html) => suggestWhatNext(html, 'Huir', CAST),
      instruction: whatNextInstruction('Huir', CAST),
    },
  ];

  it.each(cases)('$name sends the chapter HTML and shows the reply as received', async ({ run, instruction }) => {
    send.mockResolvedValue('  Línea 1\nLínea 2\n');
    await expect(run(CHAPTER)).resolves.toBe('  Línea 1\nLínea 2\n');
    expect(send.mock.calls).toEqual([[CHAPTER, instruction]]);
  });

  it.each(cases)('$name fails on an empty reply', async ({ run }) => {
    send.mockResolvedValue('');
    await expect(run(CHAPTER)).rejects.toThrow(ANALYSIS_MESSAGES.noResult);
  });

  it.each([
    { html: '<p>123456789</p>', sent: false },
    { html: '  <p> 123456789 </p>\n', sent: false },
    { html: '<p>1234567890</p>', sent: true },
    { html: '', sent: false },
    { html: null, sent: false },
  ])('needs 10 characters without tags: $html', async ({ html, sent }) => {
    const run = analyzeStyleAndVoice(html);
    if (sent) await expect(run).resolves.toBe('Informe');
    else await expect(run).rejects.toThrow(ANALYSIS_MESSAGES.tooShortToAnalyse);
    expect(send).toHaveBeenCalledTimes(sent ? 1 : 0);
  });

  it('passes the error of the client on', async () => {
    send.mockRejectedValue(new Error('La IA no está activada en los ajustes.'));
    await expect(analyzePacing(CHAPTER)).rejects.toThrow('La IA no está activada en los ajustes.');
  });
});

describe('chapter summary', () => {
  const FORTY_NINE = `<p>${'a'.repeat(49)}</p>`;
  const FIFTY = `<h1>${'a'.repeat(25)}</h1><p>${'b'.repeat(25)}</p>`;

  it('can analyse but not summarise 49 characters', async () => {
    await expect(analyzeRepetitions(FORTY_NINE)).resolves.toBe('Informe');
    await expect(summarizeChapter(FORTY_NINE)).rejects.toThrow(ANALYSIS_MESSAGES.tooShortToSummarise);
    expect(send).toHaveBeenCalledTimes(1);
  });

  it.each([
    { reply: '  Ana huye.\n', result: 'Ana huye.' },
    { reply: '', result: null },
    { reply: ' \n ', result: null },
  ])('reply "$reply"', async ({ reply, result }) => {
    send.mockResolvedValue(reply);
    const run = summarizeChapter(FIFTY);
    if (result === null) await expect(run).rejects.toThrow(ANALYSIS_MESSAGES.noSummary);
    else await expect(run).resolves.toBe(result);
    expect(send.mock.calls).toEqual([[FIFTY, AI_PROMPTS.CHAPTER_SUMMARY]]);
  });
});

describe('plot diagnosis', () => {
  const MAP = { chapters: [{ id: 1, title: 'Uno', summary: '', characters: [] }], connections: [] };

  it.each([
    { reply: '1. 🔥 Falta un cierre', result: '1. 🔥 Falta un cierre' },
    { reply: '', result: null },
  ])('reply "$reply"', async ({ reply, result }) => {
    send.mockResolvedValue(reply);
    await expect(diagnosePlot(MAP)).resolves.toBe(result);
    expect(send.mock.calls).toEqual([['', plotDiagnosisInstruction(MAP)]]);
  });
});

describe('record analyses', () => {
  const ENTITY = { name: 'N', type: 'T', description: 'D', metadata: { a: 1 } };
  const EVENT = {
    title: 'T',
    date: '1',
    type: 'x',
    description: '',
    significance: '',
    consequences: '',
    participants: [],
    locations: [],
  };
  const CREATURE = { name: 'N', type: 'T', description: '', biology: {}, ecology: {}, abilities: [] };
  const CHARACTER = { name: 'Ana', role: 'r', vitals: {}, traits: [], psychology: {}, biography: '' };

  const cases: { name: string; run: () => Promise<unknown>; instruction: string }[] = [
    {
      name: 'character',
      run: () => analyzeCharacter(CHARACTER),
      instruction: recordInstruction('CHARACTER_ANALYSIS', CHARACTER),
    },
    { name: 'location', run: () => analyzeLocation(ENTITY), instruction: recordInstruction('LOCATION_ANALYSIS', ENTITY) },
    { name: 'faction', run: () => analyzeFaction(ENTITY), instruction: recordInstruction('FACTION_ANALYSIS', ENTITY) },
    {
      name: 'item',
      run: () => analyzeItem({ ...ENTITY, rarity: 'R' }),
      instruction: recordInstruction('ITEM_ANALYSIS', { ...ENTITY, rarity: 'R' }),
    },
    { name: 'magic', run: () => analyzeMagicSystem(ENTITY), instruction: recordInstruction('MAGIC_ANALYSIS', ENTITY) },
    { name: 'culture', run: () => analyzeCulture(ENTITY), instruction: recordInstruction('CULTURE_ANALYSIS', ENTITY) },
    { name: 'event', run: () => analyzeEvent(EVENT), instruction: eventInstruction(EVENT) },
    { name: 'creature', run: () => analyzeCreature(CREATURE), instruction: creatureInstruction(CREATURE) },
  ];

  it.each(cases)('$name sends empty text and reads the fenced JSON reply', async ({ run, instruction }) => {
    send.mockResolvedValue('```json\n{"feedback": "Bien", "suggestions": ["más"]}\n```');
    await expect(run()).resolves.toEqual({ feedback: 'Bien', risks: [], suggestions: ['más'] });
    expect(send.mock.calls).toEqual([['', instruction]]);
  });

  it.each(cases)('$name: an empty reply gives no result', async ({ run }) => {
    send.mockResolvedValue('');
    await expect(run()).resolves.toBeNull();
  });

  it.each(cases)('$name: prose around the object fails', async ({ run }) => {
    send.mockResolvedValue('Claro: {"feedback": "Bien"}');
    await expect(run()).rejects.toThrow();
  });
});
