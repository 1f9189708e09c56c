// Reading what the provider answered. Record analyses expect a JSON object,
// often wrapped in a code fence; text analyses show the reply as it came.

/** What a record analysis shows: the text, and two lists that are always lists. */
export interface AnalysisResult {
  /** 1 to 10, when the reply gave a number. */
  complexity?: number;
  /** The verdict of the world and timeline analyses. */
  feedback?: string;
  /** The verdict of the character analysis. */
  analysis?: string;
  risks: string[];
  suggestions: string[];
}

/**
 * Removes code fences: wherever "```json" (with at most one line break after
 * it) or "```" (with at most one line break before it) starts, it goes, then
 * the rest is trimmed. Deliberately no more than that: "```JSON" keeps its
 * letters, and no object is searched for inside surrounding prose.
 */
export function stripFences(reply: string): string {
  return reply.replace(/```json\n?|\n?```/g, '').trim();
}

/** List members as text, so a screen never has to render anything else. */
function textList(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  return value.map((item) => (typeof item === 'string' ? item : (JSON.stringify(item) ?? String(item))));
}

function optionalText(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined;
}

function toResult(parsed: Record<string, unknown>): AnalysisResult {
  const result: AnalysisResult = { risks: textList(parsed.risks), suggestions: textList(parsed.suggestions) };
  if (typeof parsed.complexity === 'number' && Number.isFinite(parsed.complexity)) result.complexity = parsed.complexity;
  const feedback = optionalText(parsed.feedback);
  if (feedback !== undefined) result.feedback = feedback;
  const analysis = optionalText(parsed.analysis);
  if (analysis !== undefined) result.analysis = analysis;
  return result;
}

/**
 * The result of a record analysis, or null for an empty reply (the analysis
 * then ends without a result or a message). Fails when the reply, without its
 * fences, is not a JSON object.
 */
export function parseAnalysisReply(reply: string): AnalysisResult | null {
  if (reply === '') return null;
  const parsed: unknown = JSON.parse(stripFences(reply));
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) {
    throw new Error('The analysis reply is not a JSON object');
  }
  return toResult(parsed as Record<string, unknown>);
}
