import { getDb } from '../../store/db';
import { mockStorage } from '../../store/mockStorage';
import {
  assertDailyGoal,
  checkGoal,
  dayKey,
  isStreakBroken,
  isWordGain,
  yesterdayKey,
  type DayStats,
  type GoalCheck,
  type StreakState,
} from './streak';

/**
 * The text a batch stores, when its other statements must take effect only
 * if that text did: the chapter and the revision the batch gives it.
 */
export interface StoredRevision {
  chapterId: unknown;
  revision: number;
}

type Statement = { query: string; values: unknown[] };

// True once the chapter holds the revision, as parameters $3 and $4 (after
// each statement's own two); always true without a text.
function revisionHeld(stored: StoredRevision | undefined): Statement {
  if (!stored) return { query: '1', values: [] };
  return { query: 'EXISTS (SELECT 1 FROM chapters WHERE id = $3 AND revision = $4)', values: [stored.chapterId, stored.revision] };
}

/**
 * The statement adding words written now to today's row, for callers that
 * store it together with other writes. One statement, so concurrent first
 * writes of a day meet on the unique date. Given the text the words were
 * written in, they count only if the batch stored that text.
 */
export function writingActivityStatement(words: number, stored?: StoredRevision): Statement {
  if (!isWordGain(words)) throw new RangeError(`Not a word gain: ${words}`);
  const held = revisionHeld(stored);
  return {
    query: `INSERT INTO writing_stats (date, words_count, goal)
     SELECT $1, $2, COALESCE((SELECT daily_goal FROM settings WHERE id = 1), 1000) WHERE ${held.query}
     ON CONFLICT(date) DO UPDATE SET words_count = words_count + $2`,
    values: [dayKey(), words, ...held.values],
  };
}

/**
 * The statement that moves the streak when today's words reach today's goal
 * for the first time today (the rule of checkGoal): it changes the settings
 * row only then, so a batch that adds words learns from its affected-row
 * count, in the same round trip, whether the goal was just reached. Given the
 * text of those words, only if the batch stored it.
 */
export function goalReachedStatement(now: Date = new Date(), stored?: StoredRevision): Statement {
  const held = revisionHeld(stored);
  return {
    query: `UPDATE settings
     SET streak = CASE WHEN last_write_date = $2 THEN IFNULL(streak, 0) + 1 ELSE 1 END, last_write_date = $1
     WHERE id = 1 AND last_write_date IS NOT $1 AND ${held.query}
       AND EXISTS (SELECT 1 FROM writing_stats WHERE date = $1 AND words_count >= goal)`,
    values: [dayKey(now), yesterdayKey(now), ...held.values],
  };
}

/** Adds words written now to today's row; words are never taken away. */
export async function trackWritingActivity(words: number): Promise<void> {
  if (!isWordGain(words)) return;
  const db = await getDb();
  if (!db) return mockStorage.updateDailyWriting(words);
  const { query, values } = writingActivityStatement(words);
  await db.execute(query, values);
}

/** Reports the goal reached once per day and moves the streak on that call. */
export async function checkGoalReached(): Promise<GoalCheck> {
  const db = await getDb();
  if (!db) return mockStorage.checkGoalReached();
  const now = new Date();
  const today = dayKey(now);
  const [day] = await db.select<DayStats>('SELECT date, words_count, goal FROM writing_stats WHERE date = $1', [today]);
  const [state] = await db.select<StreakState>('SELECT streak, last_write_date FROM settings WHERE id = 1');
  const result = checkGoal(day, state, now);
  if (result.reached) {
    await db.execute('UPDATE settings SET streak = $1, last_write_date = $2 WHERE id = 1', [result.streak, today]);
  }
  return result;
}

/** The streak to show; a streak whose last reached day is older than yesterday is reset. */
export async function validateStreak(): Promise<number> {
  const db = await getDb();
  if (!db) return mockStorage.validateStreak();
  const [state] = await db.select<StreakState>('SELECT streak, last_write_date FROM settings WHERE id = 1');
  if (!state) return 0;
  if (!isStreakBroken(state, new Date())) return state.streak ?? 0;
  await db.execute('UPDATE settings SET streak = 0 WHERE id = 1');
  return 0;
}

/** Stores a new daily goal, which also becomes today's goal; today's words stay. */
export async function setDailyGoal(goal: number): Promise<void> {
  assertDailyGoal(goal);
  const db = await getDb();
  if (!db) return mockStorage.setDailyGoal(goal);
  await db.execute('UPDATE settings SET daily_goal = $1 WHERE id = 1', [goal]);
  await db.execute(
    'INSERT INTO writing_stats (date, goal, words_count) VALUES ($1, $2, 0) ON CONFLICT(date) DO UPDATE SET goal = $2',
    [dayKey(), goal],
  );
}
