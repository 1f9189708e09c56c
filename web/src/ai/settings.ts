import { getDb } from '../store/db';
import { mockStorage } from '../store/mockStorage';
import { completeKeys, isProviderId, keysFromMetadata, metadataKey, parseKeyMetadata, type KeyMetadata, type ProviderKeys } from './credentials';

/** What one analysis call needs from the settings, read afresh for every call. */
export interface ProviderSettings {
  enabled: boolean;
  /** The provider id as stored; not necessarily one the client supports. */
  provider: string;
  /** The chosen provider's key as stored (untrimmed), or empty text. */
  key: string;
}

interface SettingsColumns {
  ai_enabled?: unknown;
  ai_provider?: unknown;
  ai_metadata?: unknown;
}

const DEFAULT_PROVIDER = 'openai';

function providerOf(value: unknown): string {
  return typeof value === 'string' && value !== '' ? value : DEFAULT_PROVIDER;
}

/** Only the exact value 1 switches analysis on; true, "1" or 2 do not. */
function isEnabled(value: unknown): boolean {
  return value === 1;
}

function chosenKey(provider: string, keys: ProviderKeys, metadata: KeyMetadata): string {
  // An unsupported provider id can still carry a member of its own, which
  // decides between the missing-key and the unsupported-provider failure.
  return isProviderId(provider) ? keys[provider] : metadataKey(metadata, provider);
}

function fromFallbackStore(): ProviderSettings {
  const settings: Record<string, unknown> = mockStorage.getSettings();
  const metadata = parseKeyMetadata(settings.ai_metadata);
  const provider = providerOf(settings.ai_provider);
  return { enabled: isEnabled(settings.ai_enabled), provider, key: chosenKey(provider, keysFromMetadata(metadata), metadata) };
}

export async function readProviderSettings(): Promise<ProviderSettings> {
  const db = await getDb();
  if (!db) return fromFallbackStore();
  const [row] = await db.select<SettingsColumns>('SELECT * FROM settings WHERE id = 1');
  if (!row) return { enabled: false, provider: DEFAULT_PROVIDER, key: '' };
  const metadata = parseKeyMetadata(row.ai_metadata);
  const keys = await completeKeys(db, metadata);
  const provider = providerOf(row.ai_provider);
  return { enabled: isEnabled(row.ai_enabled), provider, key: chosenKey(provider, keys, metadata) };
}
