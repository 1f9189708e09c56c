// Rules of the daily goal and the streak, shared by the database and the
// fallback store so both count days the same way.

export interface DayStats {
  date: string;
  words_count: number;
  goal: number;
}

export interface StreakState {
  streak: number | null;
  last_write_date: string | null;
}

export interface GoalCheck {
  reached: boolean;
  streak: number;
}

/** The writing day: the UTC date, so a day turns at midnight UTC. */
export function dayKey(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

/**
 * The writing day before today's. Counted on the UTC calendar rather than by
 * stepping back one local day: across a daylight-saving change a local day
 * lasts 23 or 25 hours, and stepping back would land on today's key or skip a
 * day, breaking or wrongly extending a streak.
 */
export function yesterdayKey(now: Date = new Date()): string {
  const yesterday = new Date(now.getTime());
  yesterday.setUTCDate(yesterday.getUTCDate() - 1);
  return dayKey(yesterday);
}

/** Words worth adding to a day: only a positive whole number counts. */
export function isWordGain(words: number): boolean {
  return Number.isSafeInteger(words) && words > 0;
}

export function assertDailyGoal(goal: number): void {
  if (!Number.isSafeInteger(goal) || goal <= 0) {
    throw new RangeError(`Daily goal must be a whole number greater than 0, got ${goal}`);
  }
}

/**
 * Decides whether today's words reach today's goal for the first time.
 * When `reached` is true the caller stores `streak` with today's key as the
 * last write date.
 */
export function checkGoal(today: DayStats | undefined, state: StreakState | undefined, now: Date): GoalCheck {
  const stored = state?.streak ?? 0;
  const key = dayKey(now);
  if (!today || !state || today.words_count < today.goal || state.last_write_date === key) {
    return { reached: false, streak: stored };
  }
  return { reached: true, streak: state.last_write_date === yesterdayKey(now) ? stored + 1 : 1 };
}

/** A streak survives while its last reached day is today or yesterday. */
export function isStreakBroken(state: StreakState, now: Date): boolean {
  const last = state.last_write_date;
  return Boolean(last) && last !== dayKey(now) && last !== yesterdayKey(now);
}
