import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { harnessAvailable, startHarness, type HostHarness } from '../../test/hostHarness';
import { getDb } from '../../store/db';
import type { DayStats, StreakState } from './streak';
import { checkGoalReached, setDailyGoal, trackWritingActivity, validateStreak } from './writingActivity';

// Every rule runs against the database (through the host harness) and the
// fallback store, arranged and read back directly in each one's storage.

interface Arrangement extends StreakState {
  daily_goal: number;
  day?: DayStats;
}

interface Backend {
  name: string;
  available: boolean;
  start(): Promise<void>;
  stop(): Promise<void>;
  arrange(state: Arrangement): Promise<void>;
  day(date: string): Promise<Pick<DayStats, 'words_count' | 'goal'> | undefined>;
  settings(): Promise<StreakState & { daily_goal: number }>;
}

let harness: HostHarness | undefined;

async function database() {
  const db = await getDb();
  if (!db) throw new Error('expected the host database');
  return db;
}

const hostBackend: Backend = {
  name: 'database',
  available: harnessAvailable,
  async start() {
    harness = startHarness();
    harness.install();
  },
  async stop() {
    await harness?.close();
  },
  async arrange({ daily_goal, streak, last_write_date, day }) {
    const db = await database();
    await db.execute('DELETE FROM writing_stats');
    await db.execute('UPDATE settings SET daily_goal = $1, streak = $2, last_write_date = $3 WHERE id = 1', [
      daily_goal,
      streak,
      last_write_date,
    ]);
    if (day) {
      await db.execute('INSERT INTO writing_stats (date, words_count, goal) VALUES ($1, $2, $3)', [
        day.date,
        day.words_count,
        day.goal,
      ]);
    }
  },
  async day(date) {
    const db = await database();
    const [row] = await db.select<DayStats>('SELECT words_count, goal FROM writing_stats WHERE date = $1', [date]);
    return row;
  },
  async settings() {
    const db = await database();
    const [row] = await db.select<StreakState & { daily_goal: number }>(
      'SELECT streak, last_write_date, daily_goal FROM settings WHERE id = 1',
    );
    return row;
  },
};

const fallbackBackend: Backend = {
  name: 'fallback store',
  available: true,
  async start() {
    localStorage.clear();
  },
  async stop() {
    localStorage.clear();
  },
  async arrange({ daily_goal, streak, last_write_date, day }) {
    localStorage.setItem('user_settings', JSON.stringify({ daily_goal, streak, last_write_date }));
    localStorage.setItem('writing_stats', JSON.stringify(day ? [day] : []));
  },
  async day(date) {
    const rows = JSON.parse(localStorage.getItem('writing_stats') ?? '[]') as DayStats[];
    const row = rows.find((candidate) => candidate.date === date);
    return row && { words_count: row.words_count, goal: row.goal };
  },
  async settings() {
    const { streak, last_write_date, daily_goal } = JSON.parse(localStorage.getItem('user_settings') ?? '{}');
    return { streak, last_write_date, daily_goal };
  },
};

const originalTz = process.env.TZ;

function setClock(instant: string, tz = 'UTC'): void {
  process.env.TZ = tz;
  vi.setSystemTime(new Date(instant));
}

interface GoalCase {
  name: string;
  tz?: string;
  now: string;
  /** The writing day expected for `now`. */
  date: string;
  before: Omit<Arrangement, 'day'> & { day?: Omit<DayStats, 'date'> };
  words: number;
  result: { reached: boolean; streak: number };
  day: Omit<DayStats, 'date'> | undefined;
  stored: StreakState;
}

const NOON_4_MAY = '2026-05-04T12:00:00Z';

const goalCases: GoalCase[] = [
  {
    name: 'zero words change nothing',
    now: NOON_4_MAY,
    date: '2026-05-04',
    before: { daily_goal: 1000, streak: 3, last_write_date: '2026-05-03' },
    words: 0,
    result: { reached: false, streak: 3 },
    day: undefined,
    stored: { streak: 3, last_write_date: '2026-05-03' },
  },
  {
    name: 'negative words change nothing',
    now: NOON_4_MAY,
    date: '2026-05-04',
    before: { daily_goal: 1000, streak: 3, last_write_date: '2026-05-03', day: { words_count: 10, goal: 1000 } },
    words: -5,
    result: { reached: false, streak: 3 },
    day: { words_count: 10, goal: 1000 },
    stored: { streak: 3, last_write_date: '2026-05-03' },
  },
  {
    name: "the first words of a day create its row with the current goal",
    now: NOON_4_MAY,
    date: '2026-05-04',
    before: { daily_goal: 500, streak: 0, last_write_date: null },
    words: 200,
    result: { reached: false, streak: 0 },
    day: { words_count: 200, goal: 500 },
    stored: { streak: 0, last_write_date: null },
  },
  {
    name: 'reaching the goal the day after the last one extends the streak',
    now: NOON_4_MAY,
    date: '2026-05-04',
    before: { daily_goal: 500, streak: 4, last_write_date: '2026-05-03', day: { words_count: 450, goal: 500 } },
    words: 60,
    result: { reached: true, streak: 5 },
    day: { words_count: 510, goal: 500 },
    stored: { streak: 5, last_write_date: '2026-05-04' },
  },
  {
    name: 'more words on a reached day report nothing new',
    now: NOON_4_MAY,
    date: '2026-05-04',
    before: { daily_goal: 500, streak: 5, last_write_date: '2026-05-04', day: { words_count: 510, goal: 500 } },
    words: 100,
    result: { reached: false, streak: 5 },
    day: { words_count: 610, goal: 500 },
    stored: { streak: 5, last_write_date: '2026-05-04' },
  },
  {
    name: 'reaching the goal after a gap starts again at 1',
    now: NOON_4_MAY,
    date: '2026-05-04',
    before: { daily_goal: 100, streak: 4, last_write_date: '2026-05-02' },
    words: 100,
    result: { reached: true, streak: 1 },
    day: { words_count: 100, goal: 100 },
    stored: { streak: 1, last_write_date: '2026-05-04' },
  },
  {
    name: 'the first reached day ever starts a streak of 1',
    now: NOON_4_MAY,
    date: '2026-05-04',
    before: { daily_goal: 100, streak: null, last_write_date: null },
    words: 150,
    result: { reached: true, streak: 1 },
    day: { words_count: 150, goal: 100 },
    stored: { streak: 1, last_write_date: '2026-05-04' },
  },
  {
    name: 'at UTC+2, 00:30 local time on 5 May still writes into 4 May',
    tz: 'Europe/Madrid',
    now: '2026-05-04T22:30:00Z',
    date: '2026-05-04',
    before: { daily_goal: 1000, streak: 1, last_write_date: '2026-05-03', day: { words_count: 990, goal: 1000 } },
    words: 10,
    result: { reached: true, streak: 2 },
    day: { words_count: 1000, goal: 1000 },
    stored: { streak: 2, last_write_date: '2026-05-04' },
  },
  {
    name: 'at UTC-6, 18:30 local time on 4 May already writes into 5 May',
    tz: 'America/Mexico_City',
    now: '2026-05-05T00:30:00Z',
    date: '2026-05-05',
    before: { daily_goal: 100, streak: 2, last_write_date: '2026-05-04' },
    words: 150,
    result: { reached: true, streak: 3 },
    day: { words_count: 150, goal: 100 },
    stored: { streak: 3, last_write_date: '2026-05-05' },
  },
  {
    // The local day before (29 March, 01:30 CET) is still 29 March in UTC.
    name: 'the night after clocks go forward, yesterday is still the day before',
    tz: 'Europe/Madrid',
    now: '2026-03-29T23:30:00Z',
    date: '2026-03-29',
    before: { daily_goal: 100, streak: 2, last_write_date: '2026-03-28' },
    words: 100,
    result: { reached: true, streak: 3 },
    day: { words_count: 100, goal: 100 },
    stored: { streak: 3, last_write_date: '2026-03-29' },
  },
  {
    // The local day before (25 October, 01:30 CEST) is 24 October in UTC.
    name: 'the night after clocks go back, a skipped day is still a gap',
    tz: 'Europe/Madrid',
    now: '2026-10-26T00:30:00Z',
    date: '2026-10-26',
    before: { daily_goal: 100, streak: 2, last_write_date: '2026-10-24' },
    words: 100,
    result: { reached: true, streak: 1 },
    day: { words_count: 100, goal: 100 },
    stored: { streak: 1, last_write_date: '2026-10-26' },
  },
];

interface ValidateCase {
  name: string;
  tz?: string;
  now: string;
  before: StreakState;
  shown: number;
  stored: number | null;
}

const validateCases: ValidateCase[] = [
  { name: 'reached today', now: NOON_4_MAY, before: { streak: 3, last_write_date: '2026-05-04' }, shown: 3, stored: 3 },
  { name: 'reached yesterday', now: NOON_4_MAY, before: { streak: 3, last_write_date: '2026-05-03' }, shown: 3, stored: 3 },
  { name: 'two days back', now: NOON_4_MAY, before: { streak: 3, last_write_date: '2026-05-02' }, shown: 0, stored: 0 },
  { name: 'never reached', now: NOON_4_MAY, before: { streak: null, last_write_date: null }, shown: 0, stored: null },
  {
    name: 'yesterday across the change to summer time',
    tz: 'Europe/Madrid',
    now: '2026-03-29T23:30:00Z',
    before: { streak: 3, last_write_date: '2026-03-28' },
    shown: 3,
    stored: 3,
  },
];

describe.each([hostBackend, fallbackBackend])('writing activity on the $name', (backend) => {
  if (!backend.available) {
    it.skip('needs the host harness (build/quillmere-harness)', () => undefined);
    return;
  }

  beforeAll(() => backend.start());
  afterAll(() => backend.stop());
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
  });
  afterEach(() => {
    vi.useRealTimers();
    process.env.TZ = originalTz;
  });

  it.each(goalCases)('$name', async ({ tz, now, date, before, words, result, day, stored }) => {
    setClock(now, tz);
    await backend.arrange({ ...before, day: before.day && { date, ...before.day } });

    await trackWritingActivity(words);
    expect(await checkGoalReached()).toEqual(result);
    expect(await backend.day(date)).toEqual(day);
    expect(await backend.settings()).toMatchObject(stored);
  });

  it.each(validateCases)('validateStreak: $name', async ({ tz, now, before, shown, stored }) => {
    setClock(now, tz);
    await backend.arrange({ daily_goal: 1000, ...before });

    expect(await validateStreak()).toBe(shown);
    expect((await backend.settings()).streak).toBe(stored);
  });

  it('setting the goal before writing creates the day with no words', async () => {
    setClock(NOON_4_MAY);
    await backend.arrange({ daily_goal: 1000, streak: 0, last_write_date: null });

    await setDailyGoal(750);
    expect(await backend.day('2026-05-04')).toEqual({ words_count: 0, goal: 750 });
    expect((await backend.settings()).daily_goal).toBe(750);
  });

  it('lowering the goal below the words written waits for the next words to report it', async () => {
    setClock(NOON_4_MAY);
    const day = { date: '2026-05-04', words_count: 600, goal: 1000 };
    await backend.arrange({ daily_goal: 1000, streak: 0, last_write_date: null, day });

    await setDailyGoal(500);
    expect(await backend.day('2026-05-04')).toEqual({ words_count: 600, goal: 500 });
    expect(await backend.settings()).toMatchObject({ streak: 0, last_write_date: null });

    await trackWritingActivity(1);
    expect(await checkGoalReached()).toEqual({ reached: true, streak: 1 });
  });

  it('raising the goal after reaching it keeps the reached day', async () => {
    setClock(NOON_4_MAY);
    const day = { date: '2026-05-04', words_count: 1000, goal: 1000 };
    await backend.arrange({ daily_goal: 1000, streak: 2, last_write_date: '2026-05-04', day });

    await setDailyGoal(2000);
    expect(await backend.day('2026-05-04')).toEqual({ words_count: 1000, goal: 2000 });
    expect(await validateStreak()).toBe(2);
    expect(await checkGoalReached()).toEqual({ reached: false, streak: 2 });
  });

  it.each([0, -5, 2.5, Number.NaN])('refuses %s as a daily goal', async (goal) => {
    setClock(NOON_4_MAY);
    await backend.arrange({ daily_goal: 1000, streak: 0, last_write_date: null });

    await expect(setDailyGoal(goal)).rejects.toThrow(RangeError);
    expect(await backend.day('2026-05-04')).toBeUndefined();
    expect((await backend.settings()).daily_goal).toBe(1000);
  });
});
