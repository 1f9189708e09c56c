import { inspect } from 'node:util';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { getDb, type Database } from '../store/db';
import { harnessAvailable, startHarness, type HostHarness } from '../test/hostHarness';
import { AI_MESSAGES, analyzeText, missingKeyMessage, setTransport } from './client';
import { DEFAULT_REPLY, startFakeProviders, type FakeProviders, type FakeReply } from './fakeProviders';

// analyzeText against fake providers on loopback, with the settings in the
// real database of a harness (temporary home, no credential store: keys
// stay in `ai_metadata`, and moving them out fails harmlessly).

const KEY = 'sk-test-Quillmere0123456789';
const INSTRUCTION = 'Analiza esto.\nSegunda línea ';
const HTML = '<p>Érase una vez "algo" &amp; más</p>';

const OPENAI_URL = 'https://api.openai.com/v1/chat/completions';
const GEMINI_URL = `https://generativelanguage.googleapis.com/v1/models/gemini-1.5-pro:generateContent?key=${KEY}`;
const CLAUDE_URL = 'https://api.anthropic.com/v1/messages';

let harness: HostHarness;
let providers: FakeProviders;
let db: Database;
let logged: string[][];

async function configure(enabled: unknown, provider: unknown, metadata: unknown): Promise<void> {
  await db.execute('UPDATE settings SET ai_enabled = $1, ai_provider = $2, ai_metadata = $3 WHERE id = 1', [
    enabled,
    provider,
    metadata,
  ]);
}

const keyOf = (provider: string, key = KEY): string => JSON.stringify({ [provider]: key });

function wasLogged(...args: string[]): boolean {
  return logged.some((entry) => args.every((arg, index) => entry[index] === arg));
}

describe.skipIf(!harnessAvailable)('analyzeText', () => {
  beforeAll(async () => {
    harness = startHarness();
    harness.install();
    db = (await getDb()) as Database;
    providers = await startFakeProviders();
    setTransport(providers.transport);
  });

  afterAll(async () => {
    setTransport(null);
    await providers.close();
    await harness.close();
  });

  beforeEach(() => {
    logged = [];
    for (const level of ['log', 'warn', 'error'] as const) {
      vi.spyOn(console, level).mockImplementation((...args: unknown[]) => {
        logged.push(args.map((arg) => (typeof arg === 'string' ? arg : inspect(arg))));
      });
    }
    providers.sent.length = 0;
    providers.received.length = 0;
    providers.answer(null);
  });

  afterEach(() => {
    vi.restoreAllMocks();
    // Whatever a test did, the key never reached the console.
    expect(logged.flat().filter((text) => text.includes(KEY))).toEqual([]);
  });

  describe('requests', () => {
    const cases = [
      {
        provider: 'openai',
        text: HTML,
        url: OPENAI_URL,
        headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${KEY}` },
        body: {
          model: 'gpt-4o',
          messages: [
            { role: 'system', content: INSTRUCTION },
            { role: 'user', content: HTML },
          ],
          temperature: 0.7,
        },
      },
      {
        provider: 'openai',
        text: '',
        url: OPENAI_URL,
        headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${KEY}` },
        body: {
          model: 'gpt-4o',
          messages: [
            { role: 'system', content: INSTRUCTION },
            { role: 'user', content: '' },
          ],
          temperature: 0.7,
        },
      },
      {
        provider: 'gemini',
        text: HTML,
        url: GEMINI_URL,
        headers: { 'Content-Type': 'application/json' },
        body: {
          contents: [{ parts: [{ text: `${INSTRUCTION}\n\nTEXTO A ANALIZAR (HTML):\n${HTML}` }] }],
          generationConfig: { temperature: 0.7, maxOutputTokens: 2048 },
        },
      },
      {
        provider: 'gemini',
        text: '',
        url: GEMINI_URL,
        headers: { 'Content-Type': 'application/json' },
        body: {
          contents: [{ parts: [{ text: `${INSTRUCTION}\n\nTEXTO A ANALIZAR (HTML):\n` }] }],
          generationConfig: { temperature: 0.7, maxOutputTokens: 2048 },
        },
      },
      ...[HTML, ''].map((text) => ({
        provider: 'claude',
        text,
        url: CLAUDE_URL,
        headers: {
          'Content-Type': 'application/json',
          'x-api-key': KEY,
          'anthropic-version': '2023-06-01',
          'anthropic-dangerous-direct-browser-access': 'true',
        },
        body: {
          model: 'claude-3-5-sonnet-20240620',
          max_tokens: 2048,
          messages: [{ role: 'user', content: `${INSTRUCTION}\n\nTEXTO:\n${text}` }],
        },
      })),
    ];

    it.each(cases)('$provider with text "$text"', async ({ provider, text, url, headers, body }) => {
      // Blanks around the stored key are not part of it.
      await configure(1, provider, keyOf(provider, `  ${KEY}\n`));

      await expect(analyzeText(text, INSTRUCTION)).resolves.toBe(DEFAULT_REPLY);

      expect(providers.sent).toEqual([{ url, request: { method: 'POST', headers, body: JSON.stringify(body) } }]);
      const [received] = providers.received;
      expect(received.method).toBe('POST');
      expect(received.url).toBe(url.replace(/^https:\/\/[^/]+/, ''));
      expect(received.body).toBe(JSON.stringify(body));
      for (const [name, value] of Object.entries(headers)) expect(received.headers[name.toLowerCase()]).toBe(value);
      expect(wasLogged('[AI] Starting analysis with provider:', provider)).toBe(true);
      expect(wasLogged('[AI] Calling Gemini v1...')).toBe(provider === 'gemini');
    });

    it('reads the settings again at every call', async () => {
      await configure(1, 'openai', JSON.stringify({ openai: KEY, claude: KEY }));
      await analyzeText('', INSTRUCTION);
      await configure(1, 'claude', JSON.stringify({ openai: KEY, claude: KEY }));
      await analyzeText('', INSTRUCTION);
      expect(providers.sent.map((sent) => sent.url)).toEqual([OPENAI_URL, CLAUDE_URL]);
    });

    it.each([{ provider: '' }, { provider: null }])('reads provider $provider as openai', async ({ provider }) => {
      await configure(1, provider, keyOf('openai'));
      await analyzeText('', INSTRUCTION);
      expect(providers.sent.map((sent) => sent.url)).toEqual([OPENAI_URL]);
    });
  });

  describe('failures before any request', () => {
    const cases = [
      { name: 'switched off', enabled: 0, provider: 'openai', metadata: keyOf('openai'), message: AI_MESSAGES.disabled },
      { name: 'switch NULL', enabled: null, provider: 'openai', metadata: keyOf('openai'), message: AI_MESSAGES.disabled },
      { name: 'switch 2', enabled: 2, provider: 'openai', metadata: keyOf('openai'), message: AI_MESSAGES.disabled },
      { name: 'switch 0.5', enabled: 0.5, provider: 'claude', metadata: keyOf('claude'), message: AI_MESSAGES.disabled },
      {
        name: 'only another provider has a key',
        enabled: 1,
        provider: 'gemini',
        metadata: keyOf('openai'),
        message: missingKeyMessage('gemini'),
      },
      { name: 'column default', enabled: 1, provider: 'openai', metadata: '{}', message: missingKeyMessage('openai') },
      { name: 'empty column', enabled: 1, provider: 'claude', metadata: '', message: missingKeyMessage('claude') },
      {
        name: 'key of blanks',
        enabled: 1,
        provider: 'claude',
        metadata: keyOf('claude', ' \t\n '),
        message: missingKeyMessage('claude'),
      },
      {
        name: 'key that is not text',
        enabled: 1,
        provider: 'gemini',
        metadata: '{"gemini": 42}',
        message: missingKeyMessage('gemini'),
      },
      {
        name: 'unknown provider without key',
        enabled: 1,
        provider: 'mistral',
        metadata: keyOf('openai'),
        message: missingKeyMessage('mistral'),
      },
      {
        name: 'unknown provider with key',
        enabled: 1,
        provider: 'mistral',
        metadata: keyOf('mistral'),
        message: AI_MESSAGES.unsupported,
      },
    ];

    it.each(cases)('$name', async ({ enabled, provider, metadata, message }) => {
      await configure(enabled, provider, metadata);
      await expect(analyzeText('<p>x</p>', INSTRUCTION)).rejects.toMatchObject({ message });
      expect(providers.sent).toEqual([]);
    });

    it('treats damaged key JSON as no keys and logs it without its contents', async () => {
      await configure(1, 'openai', `{"openai": "${KEY}"`);
      await expect(analyzeText('', INSTRUCTION)).rejects.toThrow(missingKeyMessage('openai'));
      expect(logged.some((entry) => entry[0] === 'Error parsing JSON:')).toBe(true);
    });

    it('is off without a settings row', async () => {
      await db.execute('DELETE FROM settings WHERE id = 1');
      try {
        await expect(analyzeText('', INSTRUCTION)).rejects.toThrow(AI_MESSAGES.disabled);
      } finally {
        await db.execute("INSERT INTO settings (id, name, alias) VALUES (1, 'Escritor Anónimo', '@autor')");
      }
      expect(wasLogged('[AI] Starting analysis with provider:', 'openai')).toBe(true);
    });
  });

  describe('provider failures', () => {
    const json = (status: number, body: unknown, statusText?: string): FakeReply => ({ status, body, statusText });
    const cases: { name: string; provider: string; reply: FakeReply; message: string }[] = [
      {
        name: 'error message',
        provider: 'openai',
        reply: json(401, { error: { message: 'Incorrect API key provided' } }),
        message: 'OpenAI Error: Incorrect API key provided',
      },
      {
        name: 'error without message',
        provider: 'openai',
        reply: json(429, { error: {} }),
        message: 'OpenAI Error: Too Many Requests',
      },
      {
        name: 'error body not JSON',
        provider: 'openai',
        reply: json(500, '<html>oops</html>'),
        message: 'OpenAI Error: Internal Server Error',
      },
      {
        name: 'error without status text',
        provider: 'openai',
        reply: json(502, 'bad gateway', ''),
        message: 'OpenAI Error: HTTP 502',
      },
      {
        name: 'the key quoted back',
        provider: 'openai',
        reply: json(401, { error: { message: `Incorrect API key provided: ${KEY}.` } }),
        message: 'OpenAI Error: Incorrect API key provided: ***.',
      },
      {
        name: 'reply without choices',
        provider: 'openai',
        reply: json(200, { id: 'x' }),
        message: AI_MESSAGES.openaiMalformed,
      },
      { name: 'reply not JSON', provider: 'openai', reply: json(200, 'hola'), message: AI_MESSAGES.openaiMalformed },
      {
        name: 'error message',
        provider: 'gemini',
        reply: json(400, { error: { message: 'API key not valid' } }),
        message: 'Error de Gemini: API key not valid',
      },
      {
        name: 'error body not JSON',
        provider: 'gemini',
        reply: json(503, 'unavailable'),
        message: 'Error de Gemini: Service Unavailable',
      },
      { name: 'no candidates', provider: 'gemini', reply: json(200, {}), message: AI_MESSAGES.geminiNoCandidates },
      {
        name: 'empty candidates',
        provider: 'gemini',
        reply: json(200, { candidates: [] }),
        message: AI_MESSAGES.geminiNoCandidates,
      },
      {
        name: 'safety stop with text',
        provider: 'gemini',
        reply: json(200, { candidates: [{ content: { parts: [{ text: 'algo' }] }, finishReason: 'SAFETY' }] }),
        message: AI_MESSAGES.geminiSafety,
      },
      {
        name: 'candidate without parts',
        provider: 'gemini',
        reply: json(200, { candidates: [{ content: {}, finishReason: 'STOP' }] }),
        message: AI_MESSAGES.geminiEmpty,
      },
      {
        name: 'empty text',
        provider: 'gemini',
        reply: json(200, { candidates: [{ content: { parts: [{ text: '' }] } }] }),
        message: AI_MESSAGES.geminiEmpty,
      },
      { name: 'reply not JSON', provider: 'gemini', reply: json(200, 'hola'), message: AI_MESSAGES.geminiEmpty },
      {
        name: 'error message',
        provider: 'claude',
        reply: json(401, { type: 'error', error: { type: 'authentication_error', message: 'invalid x-api-key' } }),
        message: 'Claude Error: invalid x-api-key',
      },
      {
        name: 'error body not JSON',
        provider: 'claude',
        reply: json(529, 'overloaded', 'Overloaded'),
        message: 'Claude Error: Overloaded',
      },
      {
        name: 'reply without content',
        provider: 'claude',
        reply: json(200, { content: [] }),
        message: AI_MESSAGES.claudeMalformed,
      },
    ];

    it.each(cases)('$provider: $name', async ({ provider, reply, message }) => {
      await configure(1, provider, keyOf(provider));
      providers.answer(reply);
      await expect(analyzeText(HTML, INSTRUCTION)).rejects.toMatchObject({ message });
      expect(providers.received).toHaveLength(1);
      if (provider === 'gemini') {
        const logLine = reply.status === 200 ? '[AI] Gemini Response received:' : '[AI] Gemini API Error:';
        expect(logged.some((entry) => entry[0] === logLine)).toBe(true);
      }
    });

    it.each([
      { name: 'keeps the transport message', thrown: 'Load failed', message: 'Load failed' },
      {
        name: 'hides a key in the transport message',
        thrown: `fetch failed: ${GEMINI_URL}`,
        message: `fetch failed: ${GEMINI_URL.replace(KEY, '***')}`,
      },
    ])('network failure $name', async ({ thrown, message }) => {
      await configure(1, 'gemini', keyOf('gemini'));
      setTransport(() => Promise.reject(new TypeError(thrown)));
      try {
        await expect(analyzeText('', INSTRUCTION)).rejects.toMatchObject({ message });
      } finally {
        setTransport(providers.transport);
      }
    });
  });

  describe('keys still in the settings row', () => {
    it('uses the key, and keeps it in the row when it cannot be moved to the credential store', async () => {
      const metadata = JSON.stringify({ openai: KEY, gemini: '', claude: '' });
      await configure(1, 'openai', metadata);

      await expect(analyzeText('', INSTRUCTION)).resolves.toBe(DEFAULT_REPLY);

      expect(providers.sent[0].request.headers.Authorization).toBe(`Bearer ${KEY}`);
      const [row] = await db.select<{ ai_metadata: string }>('SELECT ai_metadata FROM settings WHERE id = 1');
      expect(row.ai_metadata).toBe(metadata);
      expect(logged.some((entry) => entry[0].startsWith('[AI] Could not move the openai API key'))).toBe(true);
    });
  });

  describe('without the host', () => {
    beforeEach(() => {
      delete window.__QUILLMERE__;
      localStorage.clear();
    });
    afterEach(() => {
      localStorage.clear();
      harness.install();
    });

    it.each([
      { form: 'JSON text', metadata: keyOf('claude') },
      { form: 'an object', metadata: { claude: KEY } },
    ])('takes the settings of the fallback store, keys as $form', async ({ metadata }) => {
      localStorage.setItem(
        'user_settings',
        JSON.stringify({ ai_enabled: 1, ai_provider: 'claude', ai_metadata: metadata }),
      );
      await expect(analyzeText('', INSTRUCTION)).resolves.toBe(DEFAULT_REPLY);
      expect(providers.sent.map((sent) => sent.request.headers['x-api-key'])).toEqual([KEY]);
    });

    it('is off with the fallback store defaults', async () => {
      await expect(analyzeText('', INSTRUCTION)).rejects.toThrow(AI_MESSAGES.disabled);
      expect(providers.sent).toEqual([]);
    });
  });
});
