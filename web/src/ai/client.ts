import { redact, type ProviderId } from './credentials';
import { readProviderSettings } from './settings';

// One operation, `analyzeText`, sends an instruction and a text to the
// provider chosen in the settings and returns the reply text. Nothing is kept
// between calls: settings and key are read afresh each time, so a change in
// the settings screen applies to the next call. Requests leave from the page's
// own networking straight to the provider's public API host; the hosts are
// fixed here and nothing the user can set changes them.

const HOSTS: Record<ProviderId, string> = {
  openai: 'https://api.openai.com',
  gemini: 'https://generativelanguage.googleapis.com',
  claude: 'https://api.anthropic.com',
};

export const AI_MESSAGES = {
  disabled: 'La IA no está activada en los ajustes.',
  unsupported: 'Proveedor de IA no soportado.',
  geminiNoCandidates:
    'Gemini no devolvió candidatos. Puede que el contenido haya sido bloqueado por filtros de seguridad.',
  geminiSafety: 'El análisis fue bloqueado por los filtros de seguridad de Google.',
  geminiEmpty: 'La respuesta de Gemini está vacía o mal formada.',
  openaiMalformed: 'La respuesta de OpenAI no tiene el formato esperado.',
  claudeMalformed: 'La respuesta de Claude no tiene el formato esperado.',
} as const;

export function missingKeyMessage(provider: string): string {
  return `Falta la clave API para ${provider}. Por favor, configúrala en Ajustes.`;
}

export interface TransportRequest {
  method: 'POST';
  headers: Record<string, string>;
  body: string;
}

/** The network as the client sees it: one request, one response. */
export type Transport = (url: string, request: TransportRequest) => Promise<Response>;

const platformTransport: Transport = (url, request) => fetch(url, request);
let transport: Transport = platformTransport;

/**
 * Replaces the network; tests use it to answer from servers on loopback.
 * `null` restores the platform's fetch.
 */
export function setTransport(replacement: Transport | null): void {
  transport = replacement ?? platformTransport;
}

/** A provider reply as it arrived: its status and its body, parsed when it is JSON. */
interface Reply {
  ok: boolean;
  status: number;
  statusText: string;
  text: string;
  json: unknown;
}

async function post(url: string, headers: Record<string, string>, body: unknown, key: string): Promise<Reply> {
  const request: TransportRequest = {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...headers },
    body: JSON.stringify(body),
  };
  try {
    const response = await transport(url, request);
    const text = await response.text();
    return { ok: response.ok, status: response.status, statusText: response.statusText, text, json: parseJson(text) };
  } catch (error) {
    // The transport's own message is kept, but never with the key in it
    // (Gemini's key travels in the address).
    if (error instanceof Error && error.message.includes(key)) throw new Error(redact(error.message, [key]));
    throw error;
  }
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

/** Walks into parsed JSON; anything missing on the way gives undefined. */
function pick(value: unknown, ...path: (string | number)[]): unknown {
  let current = value;
  for (const step of path) {
    if (current === null || typeof current !== 'object') return undefined;
    current = (current as Record<string | number, unknown>)[step];
  }
  return current;
}

/** The failure of an error status: the provider's own message, else the status text. */
function statusFailure(prefix: string, reply: Reply, key: string): Error {
  const message = pick(reply.json, 'error', 'message');
  // Over HTTP/2 there is no status text; the code is better than nothing.
  const status = reply.statusText || `HTTP ${reply.status}`;
  const detail = typeof message === 'string' && message !== '' ? message : status;
  // Providers may quote a wrong key back in their message.
  return new Error(prefix + redact(detail, [key]));
}

function textOrFail(value: unknown, malformed: string): string {
  if (typeof value !== 'string') throw new Error(malformed);
  return value;
}

async function callOpenAI(key: string, text: string, instruction: string): Promise<string> {
  const reply = await post(
    `${HOSTS.openai}/v1/chat/completions`,
    { Authorization: `Bearer ${key}` },
    {
      model: 'gpt-4o',
      messages: [
        { role: 'system', content: instruction },
        { role: 'user', content: text },
      ],
      temperature: 0.7,
    },
    key,
  );
  if (!reply.ok) throw statusFailure('OpenAI Error: ', reply, key);
  return textOrFail(pick(reply.json, 'choices', 0, 'message', 'content'), AI_MESSAGES.openaiMalformed);
}

/** Logged bodies go through the same filter as messages. */
function loggable(reply: Reply, key: string): string {
  return redact(reply.text, [key]);
}

async function callGemini(key: string, text: string, instruction: string): Promise<string> {
  console.log('[AI] Calling Gemini v1...');
  const reply = await post(
    `${HOSTS.gemini}/v1/models/gemini-1.5-pro:generateContent?key=${encodeURIComponent(key)}`,
    {},
    {
      contents: [{ parts: [{ text: `${instruction}\n\nTEXTO A ANALIZAR (HTML):\n${text}` }] }],
      generationConfig: { temperature: 0.7, maxOutputTokens: 2048 },
    },
    key,
  );
  if (!reply.ok) {
    console.error('[AI] Gemini API Error:', loggable(reply, key));
    throw statusFailure('Error de Gemini: ', reply, key);
  }
  console.log('[AI] Gemini Response received:', loggable(reply, key));
  if (reply.json === undefined) throw new Error(AI_MESSAGES.geminiEmpty);
  return geminiText(reply.json);
}

/** The checks run in this order: a safety stop fails even when the candidate carries text. */
function geminiText(body: unknown): string {
  const candidates = pick(body, 'candidates');
  if (!Array.isArray(candidates) || candidates.length === 0) throw new Error(AI_MESSAGES.geminiNoCandidates);
  if (pick(candidates, 0, 'finishReason') === 'SAFETY') throw new Error(AI_MESSAGES.geminiSafety);
  const reply = pick(candidates, 0, 'content', 'parts', 0, 'text');
  if (typeof reply !== 'string' || reply === '') throw new Error(AI_MESSAGES.geminiEmpty);
  return reply;
}

async function callClaude(key: string, text: string, instruction: string): Promise<string> {
  const reply = await post(
    `${HOSTS.claude}/v1/messages`,
    {
      'x-api-key': key,
      'anthropic-version': '2023-06-01',
      // The header the provider checks before it accepts a call made from a page.
      'anthropic-dangerous-direct-browser-access': 'true',
    },
    {
      model: 'claude-3-5-sonnet-20240620',
      max_tokens: 2048,
      messages: [{ role: 'user', content: `${instruction}\n\nTEXTO:\n${text}` }],
    },
    key,
  );
  if (!reply.ok) throw statusFailure('Claude Error: ', reply, key);
  return textOrFail(pick(reply.json, 'content', 0, 'text'), AI_MESSAGES.claudeMalformed);
}

const CALLS: Record<ProviderId, (key: string, text: string, instruction: string) => Promise<string>> = {
  openai: callOpenAI,
  gemini: callGemini,
  claude: callClaude,
};

/**
 * Sends `instruction` (the system prompt) and `text` (the material, possibly
 * empty) to the chosen provider and returns the first text of its reply as
 * received. Fails with a Spanish message meant for the writer.
 */
export async function analyzeText(text: string, instruction: string): Promise<string> {
  const settings = await readProviderSettings();
  const { provider } = settings;
  console.log('[AI] Starting analysis with provider:', provider);
  if (!settings.enabled) throw new Error(AI_MESSAGES.disabled);
  const key = settings.key.trim();
  if (key === '') throw new Error(missingKeyMessage(provider));
  const call = Object.hasOwn(CALLS, provider) ? CALLS[provider as ProviderId] : undefined;
  if (!call) throw new Error(AI_MESSAGES.unsupported);
  return call(key, text, instruction);
}
