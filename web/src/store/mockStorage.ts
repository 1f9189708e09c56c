import { safeParse } from './json';
import {
  assertDailyGoal,
  checkGoal,
  dayKey,
  isStreakBroken,
  isWordGain,
  type DayStats,
  type GoalCheck,
  type StreakState,
} from '../manuscript/goals/streak';

// Stand-in for the database when the page runs without the host (an ordinary
// browser during development). Each collection is a JSON array in local
// storage; per-novel collections live under a prefix plus the novel id.

export type Id = number | string;
export type RecordInput = Record<string, unknown> & { id?: Id };
export type StoredRecord = Record<string, unknown> & { id: Id; created_at: string; updated_at: string };
export type NovelIds = Id | readonly Id[];

export interface Settings {
  name: string;
  alias: string;
  avatar: string | null;
  socials: Record<string, string>;
  theme: string;
  daily_goal: number;
  streak: number;
  last_write_date: string | null;
  [key: string]: unknown;
}

const DEFAULT_SETTINGS: Settings = {
  name: 'Escritor Anónimo',
  alias: '@autor',
  avatar: null,
  socials: { twitter: '', instagram: '', web: '' },
  theme: 'dark',
  daily_goal: 1000,
  streak: 0,
  last_write_date: null,
};

const NOVELS_KEY = 'novels';
const SETTINGS_KEY = 'user_settings';
const STATS_KEY = 'writing_stats';

function readList<T = StoredRecord>(key: string): T[] {
  const value = safeParse<unknown>(localStorage.getItem(key), []);
  return Array.isArray(value) ? (value as T[]) : [];
}

function writeList(key: string, list: readonly unknown[]): void {
  localStorage.setItem(key, JSON.stringify(list));
}

function sameId(a: unknown, b: unknown): boolean {
  return a !== undefined && a !== null && String(a) === String(b);
}

// Ids are creation times in milliseconds; two records made within the same
// millisecond must still get different ids, or the second would replace the first.
let lastId = 0;
function newId(): number {
  lastId = Math.max(Date.now(), lastId + 1);
  return lastId;
}

function stamp(record: RecordInput, previous?: StoredRecord): StoredRecord {
  const now = new Date().toISOString();
  const createdAt = typeof record.created_at === 'string' ? record.created_at : (previous?.created_at ?? now);
  return { ...record, id: record.id ?? newId(), created_at: createdAt, updated_at: now };
}

/** Saves into one array: a record whose id is already there replaces it. */
function saveInList(key: string, record: RecordInput): StoredRecord {
  const list = readList(key);
  const index = list.findIndex((item) => sameId(item.id, record.id));
  const saved = stamp(record, list[index]);
  if (index >= 0) list[index] = saved;
  else list.push(saved);
  writeList(key, list);
  return saved;
}

function idSet(ids: NovelIds): Set<string> {
  return new Set((Array.isArray(ids) ? ids : [ids]).map(String));
}

function novelTitles(): Map<string, string> {
  return new Map(readList(NOVELS_KEY).map((novel) => [String(novel.id), String(novel.title ?? '')]));
}

/**
 * A collection split into one array per owner (a novel, or a chapter for
 * snapshots). A record is stored under the key of its owner field; saving it
 * with another owner moves it.
 */
function groupedCollection(prefix: string, ownerField: 'novel_id' | 'chapter_id') {
  const groupKeys = (): string[] => {
    const keys: string[] = [];
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (key && key.startsWith(prefix) && key.length > prefix.length) keys.push(key);
    }
    return keys;
  };
  const all = (): StoredRecord[] => groupKeys().flatMap((key) => readList(key));
  const find = (id: Id): StoredRecord | undefined => all().find((record) => sameId(record.id, id));

  const remove = (id: Id): void => {
    for (const key of groupKeys()) {
      const list = readList(key);
      const kept = list.filter((record) => !sameId(record.id, id));
      if (kept.length !== list.length) writeList(key, kept);
    }
  };

  const save = (record: RecordInput): StoredRecord => {
    const owner = record[ownerField];
    if (owner === undefined || owner === null || owner === '') {
      throw new Error(`Cannot store a record without ${ownerField} under "${prefix}"`);
    }
    const target = prefix + String(owner);
    const previous = record.id === undefined ? undefined : find(record.id);
    if (previous && previous[ownerField] !== undefined && String(previous[ownerField]) !== String(owner)) {
      remove(previous.id);
      return saveInList(target, { created_at: previous.created_at, ...record });
    }
    return saveInList(target, record);
  };

  const update = (id: Id, changes: Record<string, unknown>): StoredRecord | null => {
    const existing = find(id);
    return existing ? save({ ...existing, ...changes, id: existing.id }) : null;
  };

  return {
    ofOwner: (owner: Id): StoredRecord[] => readList(prefix + String(owner)),
    all,
    save,
    update,
    remove,
  };
}

/**
 * Characters and world entities: listed for a novel when it is their home
 * novel or one of their `secondary_novels`.
 */
function linkedCollection(prefix: string) {
  const collection = groupedCollection(prefix, 'novel_id');
  return {
    list(novelIds: NovelIds): StoredRecord[] {
      const wanted = idSet(novelIds);
      return collection.all().filter((record) => {
        if (wanted.has(String(record.novel_id))) return true;
        const linked = safeParse<unknown>(record.secondary_novels, []);
        return Array.isArray(linked) && linked.some((id) => wanted.has(String(id)));
      });
    },
    listAll(): Array<StoredRecord & { novel_title: string }> {
      const titles = novelTitles();
      return collection.all().map((record) => ({ ...record, novel_title: titles.get(String(record.novel_id)) ?? '' }));
    },
    save: collection.save,
    update: collection.update,
    remove: collection.remove,
  };
}

const chapters = groupedCollection('chapters_', 'novel_id');
const snapshots = groupedCollection('snapshots_', 'chapter_id');
const notes = groupedCollection('notes_', 'novel_id');
const characters = linkedCollection('characters_');
const locations = linkedCollection('locations_');
const items = linkedCollection('items_');
const factions = linkedCollection('factions_');
const magicSystems = linkedCollection('magic_');
const cultures = linkedCollection('cultures_');
const timelineEvents = linkedCollection('timeline_');
const bestiary = linkedCollection('bestiary_');

function orderIndex(record: StoredRecord): number {
  return typeof record.order_index === 'number' ? record.order_index : 0;
}

function getSettings(): Settings {
  const stored = safeParse<unknown>(localStorage.getItem(SETTINGS_KEY), null);
  const object = stored && typeof stored === 'object' && !Array.isArray(stored) ? stored : {};
  return { ...DEFAULT_SETTINGS, ...object };
}

function updateSettings(changes: Partial<Settings>): Settings {
  const settings = { ...getSettings(), ...changes };
  localStorage.setItem(SETTINGS_KEY, JSON.stringify(settings));
  return settings;
}

function currentGoal(): number {
  return getSettings().daily_goal ?? 1000;
}

function upsertToday(change: (row: DayStats | undefined) => DayStats): void {
  const today = dayKey();
  const rows = readList<DayStats>(STATS_KEY);
  const index = rows.findIndex((row) => row.date === today);
  if (index >= 0) rows[index] = change(rows[index]);
  else rows.push(change(undefined));
  writeList(STATS_KEY, rows);
}

function todayStats(): DayStats | undefined {
  const today = dayKey();
  return readList<DayStats>(STATS_KEY).find((row) => row.date === today);
}

function streakState(): StreakState {
  const { streak, last_write_date } = getSettings();
  return { streak, last_write_date };
}

export const mockStorage = {
  getNovels: (): StoredRecord[] => readList(NOVELS_KEY),
  saveNovel: (novel: RecordInput): StoredRecord => saveInList(NOVELS_KEY, novel),
  updateNovel(id: Id, changes: Record<string, unknown>): StoredRecord | null {
    const existing = readList(NOVELS_KEY).find((novel) => sameId(novel.id, id));
    return existing ? saveInList(NOVELS_KEY, { ...existing, ...changes, id: existing.id }) : null;
  },
  deleteNovel(id: Id): void {
    writeList(
      NOVELS_KEY,
      readList(NOVELS_KEY).filter((novel) => !sameId(novel.id, id)),
    );
  },

  getChapters: (novelId: Id): StoredRecord[] => chapters.ofOwner(novelId).sort((a, b) => orderIndex(a) - orderIndex(b)),
  saveChapter: chapters.save,
  deleteChapter: chapters.remove,

  getCharacters: characters.list,
  getAllCharacters: characters.listAll,
  saveCharacter: characters.save,
  updateCharacter: characters.update,
  deleteCharacter: characters.remove,

  getLocations: locations.list,
  getAllLocations: locations.listAll,
  saveLocation: locations.save,
  updateLocation: locations.update,
  deleteLocation: locations.remove,

  getItems: items.list,
  getAllItems: items.listAll,
  saveItem: items.save,
  updateItem: items.update,
  deleteItem: items.remove,

  getFactions: factions.list,
  getAllFactions: factions.listAll,
  saveFaction: factions.save,
  updateFaction: factions.update,
  deleteFaction: factions.remove,

  getMagicSystems: magicSystems.list,
  getAllMagicSystems: magicSystems.listAll,
  saveMagicSystem: magicSystems.save,
  updateMagicSystem: magicSystems.update,
  deleteMagicSystem: magicSystems.remove,

  getCultures: cultures.list,
  getAllCultures: cultures.listAll,
  saveCulture: cultures.save,
  updateCulture: cultures.update,
  deleteCulture: cultures.remove,

  getTimelineEvents: timelineEvents.list,
  getAllTimelineEvents: timelineEvents.listAll,
  saveTimelineEvent: timelineEvents.save,
  updateTimelineEvent: timelineEvents.update,
  deleteTimelineEvent: timelineEvents.remove,

  getBestiaryEntries: bestiary.list,
  getAllBestiaryEntries: bestiary.listAll,
  saveBestiaryEntry: bestiary.save,
  updateBestiaryEntry: bestiary.update,
  deleteBestiaryEntry: bestiary.remove,

  getNotes: notes.ofOwner,
  saveNote: notes.save,
  updateNote: notes.update,
  deleteNote: notes.remove,

  /** Newest first, like the database's listing by creation time. */
  getSnapshots: (chapterId: Id): StoredRecord[] => snapshots.ofOwner(chapterId).reverse(),
  saveSnapshot: snapshots.save,
  deleteSnapshot: snapshots.remove,

  getEdges: (novelId: Id): Record<string, unknown>[] => readList(`edges_${novelId}`),
  saveEdges(novelId: Id, edges: readonly Record<string, unknown>[]): void {
    writeList(`edges_${novelId}`, edges);
  },

  getLexicon: (novelId: Id): StoredRecord[] => readList(`lexicon_${novelId}`),
  /** Adds a word unless the novel's list already has it in any letter case. */
  saveLexicon(novelId: Id, entry: RecordInput & { word: string }): StoredRecord[] {
    const key = `lexicon_${novelId}`;
    const list = readList(key);
    const word = entry.word.toLowerCase();
    if (list.some((item) => String(item.word).toLowerCase() === word)) return list;
    saveInList(key, { type: 'fantasy', ...entry, novel_id: entry.novel_id ?? novelId });
    return readList(key);
  },
  deleteLexicon(novelId: Id, id: Id): void {
    const key = `lexicon_${novelId}`;
    writeList(
      key,
      readList(key).filter((item) => !sameId(item.id, id)),
    );
  },

  getSettings,
  updateSettings,

  /** Today's words and goal; a day without a row has written nothing yet. */
  getDailyStats(): DayStats {
    return todayStats() ?? { date: dayKey(), words_count: 0, goal: currentGoal() };
  },
  updateDailyWriting(words: number): void {
    if (!isWordGain(words)) return;
    upsertToday((row) =>
      row ? { ...row, words_count: row.words_count + words } : { date: dayKey(), words_count: words, goal: currentGoal() },
    );
  },
  checkGoalReached(): GoalCheck {
    const now = new Date();
    const result = checkGoal(todayStats(), streakState(), now);
    if (result.reached) updateSettings({ streak: result.streak, last_write_date: dayKey(now) });
    return result;
  },
  validateStreak(): number {
    const state = streakState();
    if (!isStreakBroken(state, new Date())) return state.streak ?? 0;
    updateSettings({ streak: 0 });
    return 0;
  },
  setDailyGoal(goal: number): void {
    assertDailyGoal(goal);
    updateSettings({ daily_goal: goal });
    upsertToday((row) => (row ? { ...row, goal } : { date: dayKey(), words_count: 0, goal }));
  },
};
