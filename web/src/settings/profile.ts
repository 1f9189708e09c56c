import {
  PROVIDER_IDS,
  completeKeys,
  emptyKeys,
  isProviderId,
  keysFromMetadata,
  parseKeyMetadata,
  removeProviderKey,
  setProviderKey,
  type ProviderId,
  type ProviderKeys,
} from '../ai/credentials';
import { saveUserAvatar } from '../images/images';
import { getDb } from '../store/db';
import { safeParse } from '../store/json';
import { mockStorage } from '../store/mockStorage';

// The settings screen's form: the writer's profile, the AI switch, provider
// and keys. Keys never go into the settings row: they live in the credential
// store, and `ai_metadata` is written with its members empty.

export interface Socials {
  twitter: string;
  instagram: string;
  web: string;
}

export interface ProfileForm {
  name: string;
  alias: string;
  /** An image path below Documents, a data URL without the host, or null. */
  avatar: string | null;
  socials: Socials;
  aiEnabled: boolean;
  provider: ProviderId;
  keys: ProviderKeys;
}

interface SettingsRow {
  name?: unknown;
  alias?: unknown;
  avatar?: unknown;
  socials?: unknown;
  ai_enabled?: unknown;
  ai_provider?: unknown;
  ai_metadata?: unknown;
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

function socialsOf(value: unknown): Socials {
  const parsed = safeParse<unknown>(value, {});
  const object = parsed !== null && typeof parsed === 'object' ? (parsed as Record<string, unknown>) : {};
  return { twitter: text(object.twitter), instagram: text(object.instagram), web: text(object.web) };
}

function formOf(row: SettingsRow | undefined, keys: ProviderKeys): ProfileForm {
  const provider = text(row?.ai_provider);
  return {
    name: text(row?.name),
    alias: text(row?.alias),
    avatar: text(row?.avatar) || null,
    socials: socialsOf(row?.socials),
    aiEnabled: row?.ai_enabled === 1,
    provider: isProviderId(provider) ? provider : 'openai',
    keys,
  };
}

/** The form as stored: the settings row, with the keys from the credential store. */
export async function loadProfile(): Promise<ProfileForm> {
  const db = await getDb();
  if (!db) {
    const settings = mockStorage.getSettings();
    return formOf(settings, keysFromMetadata(parseKeyMetadata(settings.ai_metadata)));
  }
  const [row] = await db.select<SettingsRow>('SELECT * FROM settings WHERE id = 1');
  if (!row) return formOf(undefined, emptyKeys());
  return formOf(row, await completeKeys(db, parseKeyMetadata(row.ai_metadata)));
}

const EMPTY_KEY_METADATA = JSON.stringify(emptyKeys());

/**
 * Stores the form: each key into the credential store (a blank one removes
 * the provider's entry), then the settings row. A failure of either rejects,
 * and a key that could not be stored leaves the row unwritten.
 */
export async function saveProfile(form: ProfileForm): Promise<void> {
  const db = await getDb();
  if (!db) {
    // The fallback store has no credential store beside it; the keys stay in its settings.
    mockStorage.updateSettings({
      name: form.name,
      alias: form.alias,
      avatar: form.avatar,
      socials: { ...form.socials },
      ai_enabled: form.aiEnabled ? 1 : 0,
      ai_provider: form.provider,
      ai_metadata: JSON.stringify(form.keys),
    });
    return;
  }
  for (const provider of PROVIDER_IDS) {
    const key = form.keys[provider];
    if (key.trim() === '') await removeProviderKey(provider);
    else await setProviderKey(provider, key);
  }
  await db.execute(
    'UPDATE settings SET name = $1, alias = $2, avatar = $3, socials = $4, ai_enabled = $5, ai_provider = $6, ai_metadata = $7, updated_at = CURRENT_TIMESTAMP WHERE id = 1',
    [
      form.name,
      form.alias,
      form.avatar,
      JSON.stringify(form.socials),
      form.aiEnabled ? 1 : 0,
      form.provider,
      EMPTY_KEY_METADATA,
    ],
  );
}

function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('the file could not be read'));
    reader.readAsDataURL(file);
  });
}

/** Stores a chosen avatar picture; resolves with what the form keeps (a path, or the data URL without the host). */
export async function storeAvatar(file: Blob): Promise<string> {
  const dataUrl = await readAsDataUrl(file);
  return (await getDb()) ? saveUserAvatar(dataUrl) : dataUrl;
}
