import { credentialsDelete, credentialsGet, credentialsSet } from '../store/hostCommands';
import type { Database } from '../store/db';

// Provider API keys live in the operating system's credential store, one
// entry per provider, reached through the host. The `ai_metadata` column of
// the settings row keeps one member per provider, which stays empty text;
// a key still found there (a database written before keys moved out, or a
// restored backup) is moved into the store the next time it is read.

export const PROVIDER_IDS = ['openai', 'gemini', 'claude'] as const;
export type ProviderId = (typeof PROVIDER_IDS)[number];

/** The key of each provider; empty text when there is none. */
export type ProviderKeys = Record<ProviderId, string>;

/** `ai_metadata` as read: the provider members, plus whatever else the object held. */
export type KeyMetadata = Record<string, unknown>;

export function isProviderId(value: string): value is ProviderId {
  return (PROVIDER_IDS as readonly string[]).includes(value);
}

export function emptyKeys(): ProviderKeys {
  return { openai: '', gemini: '', claude: '' };
}

/** The stored key of a provider, or null when it has none. */
export async function getProviderKey(provider: ProviderId): Promise<string | null> {
  const key = await credentialsGet(provider);
  return typeof key === 'string' ? key : null;
}

/** Stores or replaces a provider's key; fails when no credential store is reachable. */
export async function setProviderKey(provider: ProviderId, secret: string): Promise<void> {
  await credentialsSet(provider, secret);
}

export async function removeProviderKey(provider: ProviderId): Promise<void> {
  await credentialsDelete(provider);
}

/**
 * Reads `ai_metadata`. Empty text or anything but a JSON object gives no
 * members. Unlike `safeParse`, a parse failure is logged without the text:
 * a damaged value may still hold a key, and parser messages quote their input.
 */
export function parseKeyMetadata(value: unknown): KeyMetadata {
  if (value !== null && typeof value === 'object') return Array.isArray(value) ? {} : { ...value };
  if (typeof value !== 'string' || value === '') return {};
  let parsed: unknown;
  try {
    parsed = JSON.parse(value);
  } catch {
    console.error('Error parsing JSON:', 'ai_metadata of the settings (contents not shown, they may hold keys)');
    return {};
  }
  return parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as KeyMetadata) : {};
}

/** The key text a member holds: only non-blank text counts. */
export function metadataKey(metadata: KeyMetadata, provider: string): string {
  const value = Object.hasOwn(metadata, provider) ? metadata[provider] : undefined;
  return typeof value === 'string' && value.trim() !== '' ? value : '';
}

/** Replaces any occurrence of a secret, for text that may end up in a log or a message. */
export function redact(text: string, secrets: readonly string[]): string {
  return secrets.reduce((result, secret) => (secret ? result.split(secret).join('***') : result), text);
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/**
 * Moves one key out of `ai_metadata` into the store. Reports whether it
 * moved; when it did not, the key is still used for this call and the row
 * keeps it, so nothing is lost and the next read tries again.
 */
async function moveKey(provider: ProviderId, key: string): Promise<boolean> {
  try {
    await setProviderKey(provider, key);
    return true;
  } catch (error) {
    console.warn(
      `[AI] Could not move the ${provider} API key from the settings into the credential store; ` +
        'it is used for now and stays in the settings until it can be moved:',
      redact(errorText(error), [key]),
    );
    return false;
  }
}

/** A store that cannot be read counts as holding no key, so the call reports the missing key. */
async function storedKey(provider: ProviderId): Promise<string> {
  try {
    return (await getProviderKey(provider)) ?? '';
  } catch (error) {
    console.warn(`[AI] Could not read the ${provider} API key from the credential store:`, errorText(error));
    return '';
  }
}

/**
 * Completes the key map of the settings row from the credential store. A
 * non-blank member of `ai_metadata` wins (it is the key just found in the
 * database) and is moved into the store; once moved, the member is written
 * back as empty text. The other providers' keys come from the store.
 */
export async function completeKeys(db: Database, metadata: KeyMetadata): Promise<ProviderKeys> {
  const keys = emptyKeys();
  const moved: ProviderId[] = [];
  for (const provider of PROVIDER_IDS) {
    const found = metadataKey(metadata, provider);
    if (found === '') {
      keys[provider] = await storedKey(provider);
      continue;
    }
    keys[provider] = found;
    if (await moveKey(provider, found)) moved.push(provider);
  }
  if (moved.length > 0) await clearMovedMembers(db, metadata, moved);
  return keys;
}

async function clearMovedMembers(db: Database, metadata: KeyMetadata, moved: readonly ProviderId[]): Promise<void> {
  const cleared: KeyMetadata = { ...metadata };
  for (const provider of moved) cleared[provider] = '';
  try {
    await db.execute('UPDATE settings SET ai_metadata = $1 WHERE id = 1', [JSON.stringify(cleared)]);
  } catch (error) {
    // The keys are in the store already; the row is cleared on a later read.
    console.warn('[AI] Could not clear the moved API keys from the settings:', errorText(error));
  }
}

/** The keys of the fallback store, which has no credential store behind it. */
export function keysFromMetadata(metadata: KeyMetadata): ProviderKeys {
  const keys = emptyKeys();
  for (const provider of PROVIDER_IDS) keys[provider] = metadataKey(metadata, provider);
  return keys;
}
