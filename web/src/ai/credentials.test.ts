import { spawnSync } from 'node:child_process';
import { rmSync } from 'node:fs';
import path from 'node:path';
import { inspect } from 'node:util';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { getDb, type Database } from '../store/db';
import { HARNESS_PATH, makeTempHome, secretServiceAvailable, startHarness, type HostHarness } from '../test/hostHarness';
import { analyzeText, setTransport } from './client';
import { PROVIDER_IDS, getProviderKey, removeProviderKey, setProviderKey } from './credentials';
import { DEFAULT_REPLY, startFakeProviders, type FakeProviders } from './fakeProviders';

// Keys in the credential store, through the host, with a throw-away keyring
// in a private D-Bus session. Hosts built before the credential commands
// existed answer "not granted"; the tests are skipped there.

function hostHasCredentials(): boolean {
  if (!secretServiceAvailable) return false;
  const home = makeTempHome();
  try {
    const probe = spawnSync(HARNESS_PATH, [], {
      input: `${JSON.stringify({ id: 1, cmd: 'plugin:credentials|get', args: { provider: 'openai' } })}\n`,
      env: { PATH: process.env.PATH, HOME: home, DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(home, 'no-bus')}` },
      encoding: 'utf8',
      timeout: 20_000,
    });
    return !/not granted|not allowed|unknown command/i.test(probe.stdout ?? '');
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}

const ready = hostHasCredentials();
if (!ready) console.warn('Credential store tests skipped: no keyring session or no credential commands in the host.');

const OLD_KEY = 'sk-old-Quillmere-1111';
const NEW_KEY = 'sk-new-Quillmere-2222';

let harness: HostHarness;
let db: Database;
let providers: FakeProviders;
let logged: string[];

async function configure(provider: string, metadata: string): Promise<void> {
  await db.execute('UPDATE settings SET ai_enabled = 1, ai_provider = $1, ai_metadata = $2 WHERE id = 1', [
    provider,
    metadata,
  ]);
}

async function storedMetadata(): Promise<unknown> {
  const [row] = await db.select<{ ai_metadata: string }>('SELECT ai_metadata FROM settings WHERE id = 1');
  return JSON.parse(row.ai_metadata);
}

describe.skipIf(!ready)('credential store', () => {
  beforeAll(async () => {
    harness = startHarness({ secretService: true });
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

  beforeEach(async () => {
    logged = [];
    for (const level of ['log', 'warn', 'error'] as const) {
      vi.spyOn(console, level).mockImplementation((...args: unknown[]) => {
        logged.push(args.map((arg) => (typeof arg === 'string' ? arg : inspect(arg))).join(' '));
      });
    }
    providers.sent.length = 0;
    for (const provider of PROVIDER_IDS) await removeProviderKey(provider);
  });

  afterEach(() => {
    vi.restoreAllMocks();
    expect(logged.filter((line) => line.includes(OLD_KEY) || line.includes(NEW_KEY))).toEqual([]);
  });

  it.each(PROVIDER_IDS)('stores, replaces and removes the %s key', async (provider) => {
    await expect(getProviderKey(provider)).resolves.toBeNull();
    await setProviderKey(provider, OLD_KEY);
    await expect(getProviderKey(provider)).resolves.toBe(OLD_KEY);
    await setProviderKey(provider, NEW_KEY);
    await expect(getProviderKey(provider)).resolves.toBe(NEW_KEY);
    for (const other of PROVIDER_IDS.filter((id) => id !== provider)) {
      await expect(getProviderKey(other)).resolves.toBeNull();
    }
    await removeProviderKey(provider);
    await expect(getProviderKey(provider)).resolves.toBeNull();
    await expect(removeProviderKey(provider)).resolves.toBeUndefined();
  });

  it('finds a key of the store when the settings row holds none', async () => {
    await setProviderKey('gemini', NEW_KEY);
    await configure('gemini', '{"openai": "", "gemini": "", "claude": ""}');
    await expect(analyzeText('', 'I')).resolves.toBe(DEFAULT_REPLY);
    expect(providers.sent[0].url).toContain(`?key=${NEW_KEY}`);
  });

  it('moves keys out of the settings row, uses them, and empties their members', async () => {
    await setProviderKey('claude', OLD_KEY);
    await configure('openai', JSON.stringify({ openai: OLD_KEY, gemini: '', claude: NEW_KEY, other: 1 }));

    await expect(analyzeText('', 'I')).resolves.toBe(DEFAULT_REPLY);

    expect(providers.sent[0].request.headers.Authorization).toBe(`Bearer ${OLD_KEY}`);
    await expect(getProviderKey('openai')).resolves.toBe(OLD_KEY);
    // The key found in the row is the newer one: it replaces the stored key.
    await expect(getProviderKey('claude')).resolves.toBe(NEW_KEY);
    await expect(getProviderKey('gemini')).resolves.toBeNull();
    expect(await storedMetadata()).toEqual({ openai: '', gemini: '', claude: '', other: 1 });
    expect(harness.calls.map((call) => (call.args as { query?: string }).query)).toContain(
      'UPDATE settings SET ai_metadata = $1 WHERE id = 1',
    );

    // The next call finds the key in the store alone.
    await expect(analyzeText('', 'I')).resolves.toBe(DEFAULT_REPLY);
    expect(providers.sent[1].request.headers.Authorization).toBe(`Bearer ${OLD_KEY}`);
  });

  it('leaves a row without keys untouched', async () => {
    await setProviderKey('openai', OLD_KEY);
    await configure('openai', '{}');
    const before = harness.calls.length;
    await analyzeText('', 'I');
    const queries = harness.calls.slice(before).map((call) => (call.args as { query?: string }).query);
    expect(queries.filter((query) => query?.startsWith('UPDATE'))).toEqual([]);
    expect(await storedMetadata()).toEqual({});
  });
});
