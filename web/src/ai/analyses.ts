import { analyzeText } from './client';
import {
  creatureInstruction,
  eventInstruction,
  loreCheckInstruction,
  plotDiagnosisInstruction,
  recordInstruction,
  whatNextInstruction,
  type CastMember,
  type CreatureData,
  type EventData,
  type PlotMap,
  type RecordAnalysisKey,
  type RecordData,
} from './compose';
import { AI_PROMPTS } from './prompts';
import { parseAnalysisReply, type AnalysisResult } from './replies';

// One function per analysis, for the screens. Each composes its request,
// sends it through `analyzeText` and reads the reply. Failures are thrown as
// errors whose message the chapter editor shows as it is; the record screens
// show their own fixed wording instead.

export const ANALYSIS_MESSAGES = {
  tooShortToAnalyse: 'Escribe un poco más antes de analizar el estilo.',
  tooShortToSummarise: 'Escribe un poco más para poder resumir el capítulo.',
  noResult: 'La IA no devolvió ningún resultado.',
  noSummary: 'La IA no devolvió ningún resumen.',
  /** Shown by the plot board when its diagnosis comes back empty. */
  noDiagnosis: 'Es necesario configurar una API Key para usar esta función.',
} as const;

const MIN_TEXT_TO_ANALYSE = 10;
const MIN_TEXT_TO_SUMMARISE = 50;

/** The chapter's text without tags, trimmed: what the minimum lengths are measured on. */
export function plainText(html: string | null | undefined): string {
  return (html ?? '').replace(/<[^>]*>/g, '').trim();
}

function requireText(html: string | null | undefined, minimum: number, message: string): string {
  if (plainText(html).length < minimum) throw new Error(message);
  return html ?? '';
}

/** A chapter editor analysis: at least 10 characters of text, and a non-empty reply. */
async function chapterAnalysis(html: string | null | undefined, instruction: string): Promise<string> {
  const text = requireText(html, MIN_TEXT_TO_ANALYSE, ANALYSIS_MESSAGES.tooShortToAnalyse);
  const reply = await analyzeText(text, instruction);
  if (reply === '') throw new Error(ANALYSIS_MESSAGES.noResult);
  return reply;
}

export const analyzeStyleAndVoice = (html: string | null | undefined): Promise<string> =>
  chapterAnalysis(html, AI_PROMPTS.STYLE_AND_VOICE);
export const analyzeRepetitions = (html: string | null | undefined): Promise<string> =>
  chapterAnalysis(html, AI_PROMPTS.REPETITIONS);
export const analyzeSentenceStructure = (html: string | null | undefined): Promise<string> =>
  chapterAnalysis(html, AI_PROMPTS.SENTENCE_STRUCTURE);
export const analyzeAdverbsAndWeakVerbs = (html: string | null | undefined): Promise<string> =>
  chapterAnalysis(html, AI_PROMPTS.ADVERBS_AND_WEAK_VERBS);
export const analyzePacing = (html: string | null | undefined): Promise<string> =>
  chapterAnalysis(html, AI_PROMPTS.PACING_ANALYSIS);
export const suggestPlotTwist = (html: string | null | undefined): Promise<string> =>
  chapterAnalysis(html, AI_PROMPTS.PLOT_TWIST);
export const suggestSceneStaging = (html: string | null | undefined): Promise<string> =>
  chapterAnalysis(html, AI_PROMPTS.SCENE_STAGING);

/** `cast`: the chapter's characters, in the order of the editor's character list. */
export const checkLore = (html: string | null | undefined, cast: readonly CastMember[]): Promise<string> =>
  chapterAnalysis(html, loreCheckInstruction(cast));

export const suggestWhatNext = (
  html: string | null | undefined,
  objective: string | null | undefined,
  cast: readonly CastMember[],
): Promise<string> => chapterAnalysis(html, whatNextInstruction(objective, cast));

/** The summary, trimmed. A reply of blanks counts as empty: it would otherwise wipe the summary. */
export async function summarizeChapter(html: string | null | undefined): Promise<string> {
  const text = requireText(html, MIN_TEXT_TO_SUMMARISE, ANALYSIS_MESSAGES.tooShortToSummarise);
  const summary = (await analyzeText(text, AI_PROMPTS.CHAPTER_SUMMARY)).trim();
  if (summary === '') throw new Error(ANALYSIS_MESSAGES.noSummary);
  return summary;
}

/** The plot board's diagnosis, or null when the reply was empty (the board then shows `noDiagnosis`). */
export async function diagnosePlot(map: PlotMap): Promise<string | null> {
  const reply = await analyzeText('', plotDiagnosisInstruction(map));
  return reply === '' ? null : reply;
}

async function recordAnalysis(instruction: string): Promise<AnalysisResult | null> {
  return parseAnalysisReply(await analyzeText('', instruction));
}

// The record analyses resolve to null on an empty reply: the screen then
// shows neither a result nor a message.

export const analyzeRecord = <K extends RecordAnalysisKey>(key: K, data: RecordData<K>): Promise<AnalysisResult | null> =>
  recordAnalysis(recordInstruction(key, data));

export const analyzeCharacter = (data: RecordData<'CHARACTER_ANALYSIS'>): Promise<AnalysisResult | null> =>
  analyzeRecord('CHARACTER_ANALYSIS', data);
export const analyzeLocation = (data: RecordData<'LOCATION_ANALYSIS'>): Promise<AnalysisResult | null> =>
  analyzeRecord('LOCATION_ANALYSIS', data);
export const analyzeFaction = (data: RecordData<'FACTION_ANALYSIS'>): Promise<AnalysisResult | null> =>
  analyzeRecord('FACTION_ANALYSIS', data);
export const analyzeItem = (data: RecordData<'ITEM_ANALYSIS'>): Promise<AnalysisResult | null> =>
  analyzeRecord('ITEM_ANALYSIS', data);
export const analyzeMagicSystem = (data: RecordData<'MAGIC_ANALYSIS'>): Promise<AnalysisResult | null> =>
  analyzeRecord('MAGIC_ANALYSIS', data);
export const analyzeCulture = (data: RecordData<'CULTURE_ANALYSIS'>): Promise<AnalysisResult | null> =>
  analyzeRecord('CULTURE_ANALYSIS', data);

export const analyzeEvent = (event: EventData): Promise<AnalysisResult | null> =>
  recordAnalysis(eventInstruction(event));
export const analyzeCreature = (creature: CreatureData): Promise<AnalysisResult | null> =>
  recordAnalysis(creatureInstruction(creature));
