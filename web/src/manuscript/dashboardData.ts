import { getDb, type Database } from '../store/db';
import { safeParse } from '../store/json';
import { mockStorage, type StoredRecord } from '../store/mockStorage';
import { dayKey } from './goals/streak';
import { validateStreak } from './goals/writingActivity';
import type { NovelRow } from './novels';

export interface RecentCharacter {
  id: number | string;
  name: string;
  image: string | null;
  novel_title: string | null;
}

export interface DashboardProfile {
  name: string;
  streak: number;
  last_write_date: string | null;
  daily_goal: number;
}

export interface DailyProgress {
  words: number;
  goal: number;
}

export interface DashboardData {
  recentNovels: NovelRow[];
  recentCharacters: RecentCharacter[];
  randomPlaceNames: string[];
  totalWords: number;
  characterCount: number;
  chapterCount: number;
  placeCount: number;
  profile: DashboardProfile;
  progress: DailyProgress;
}

const DEFAULT_GOAL = 1000;

/** The first category as the card's badge: "General" when none were ever set, empty for an empty list. */
export function categoryBadge(categories: unknown): string {
  if (categories === null || categories === undefined) return 'General';
  const list = safeParse<unknown>(categories, []);
  return Array.isArray(list) && list.length > 0 ? String(list[0]) : '';
}

/**
 * The caption under the total: today's words from the writing activity, in
 * thousands from 1000 on ("+640 hoy", "+1.2k hoy"); nothing on a day without words.
 */
export function todayWordsCaption(words: number): string {
  if (!(words > 0)) return '';
  const figure = words < 1000 ? String(Math.round(words)) : `${Number((words / 1000).toFixed(1))}k`;
  return `+${figure} hoy`;
}

function toNumber(value: unknown): number {
  const number = Number(value ?? 0);
  return Number.isFinite(number) ? number : 0;
}

function profileFrom(row: Partial<Record<keyof DashboardProfile, unknown>> | undefined, streak: number): DashboardProfile {
  return {
    name: typeof row?.name === 'string' ? row.name : '',
    streak,
    last_write_date: typeof row?.last_write_date === 'string' ? row.last_write_date : null,
    daily_goal: toNumber(row?.daily_goal) || DEFAULT_GOAL,
  };
}

async function total(db: Database, query: string): Promise<number> {
  const [row] = await db.select<{ total: unknown }>(query);
  return toNumber(row?.total);
}

async function loadFromDatabase(db: Database): Promise<DashboardData> {
  const recentNovels = await db.select<NovelRow>('SELECT * FROM novels ORDER BY updated_at DESC LIMIT 3');
  const recentCharacters = await db.select<RecentCharacter>(
    `SELECT c.*, n.title AS novel_title FROM characters c
     LEFT JOIN novels n ON c.novel_id = n.id
     ORDER BY c.updated_at DESC LIMIT 4`,
  );
  const places = await db.select<{ name: string }>('SELECT * FROM locations ORDER BY RANDOM() LIMIT 2');
  const totalWords = await total(db, 'SELECT SUM(word_count) as total FROM chapters');
  const characterCount = await total(db, 'SELECT COUNT(*) as total FROM characters');
  const chapterCount = await total(db, 'SELECT COUNT(*) as total FROM chapters');
  const placeCount = await total(db, 'SELECT COUNT(*) as total FROM locations');
  const [settings] = await db.select<Partial<Record<keyof DashboardProfile, unknown>>>('SELECT * FROM settings WHERE id = 1');
  const profile = profileFrom(settings, await validateStreak());
  const [today] = await db.select<{ words_count: unknown; goal: unknown }>('SELECT * FROM writing_stats WHERE date = $1', [
    dayKey(),
  ]);
  const progress = today
    ? { words: toNumber(today.words_count), goal: toNumber(today.goal) || DEFAULT_GOAL }
    : { words: 0, goal: profile.daily_goal };
  return {
    recentNovels,
    recentCharacters,
    randomPlaceNames: places.map((place) => place.name),
    totalWords,
    characterCount,
    chapterCount,
    placeCount,
    profile,
    progress,
  };
}

function newestFirst(a: StoredRecord, b: StoredRecord): number {
  return String(b.updated_at).localeCompare(String(a.updated_at));
}

function pickRandom<T>(items: readonly T[], count: number, random: () => number): T[] {
  const pool = [...items];
  const picked: T[] = [];
  while (picked.length < count && pool.length > 0) {
    picked.push(...pool.splice(Math.floor(random() * pool.length), 1));
  }
  return picked;
}

async function loadFromFallbackStore(random: () => number): Promise<DashboardData> {
  const novels = mockStorage.getNovels();
  const characters = mockStorage.getAllCharacters();
  const places = mockStorage.getAllLocations();
  const chapters = novels.flatMap((novel) => mockStorage.getChapters(novel.id));
  const streak = await validateStreak();
  const today = mockStorage.getDailyStats();
  return {
    recentNovels: [...novels].sort(newestFirst).slice(0, 3) as unknown as NovelRow[],
    recentCharacters: [...characters].sort(newestFirst).slice(0, 4).map((character) => ({
      id: character.id,
      name: String(character.name ?? ''),
      image: typeof character.image === 'string' ? character.image : null,
      novel_title: character.novel_title || null,
    })),
    randomPlaceNames: pickRandom(places, 2, random).map((place) => String(place.name ?? '')),
    totalWords: chapters.reduce((sum, chapter) => sum + toNumber(chapter.word_count), 0),
    characterCount: characters.length,
    chapterCount: chapters.length,
    placeCount: places.length,
    profile: profileFrom(mockStorage.getSettings(), streak),
    progress: { words: toNumber(today.words_count), goal: toNumber(today.goal) || DEFAULT_GOAL },
  };
}

/** Everything the dashboard shows, read in one pass over the whole library. */
export async function loadDashboard(random: () => number = Math.random): Promise<DashboardData> {
  const db = await getDb();
  return db ? loadFromDatabase(db) : loadFromFallbackStore(random);
}
