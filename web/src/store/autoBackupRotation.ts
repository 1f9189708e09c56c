// Which automatic backups stay when a new one has been checked. Pure: the
// backups' own times decide, never the clock.

export const DAILY_KEPT = 7;
export const WEEKLY_KEPT = 4;

export interface DatedBackup {
  name: string;
  time: Date;
}

const DAY_MS = 86_400_000;

/** The UTC day key, "YYYY-MM-DD". */
export function dayKey(time: Date): string {
  return time.toISOString().slice(0, 10);
}

/** The ISO 8601 week of the UTC date, "2026-W51": Monday to Sunday, week 1 holds the year's first Thursday. */
export function isoWeek(time: Date): string {
  const thursday = new Date(Date.UTC(time.getUTCFullYear(), time.getUTCMonth(), time.getUTCDate()));
  thursday.setUTCDate(thursday.getUTCDate() + 4 - (thursday.getUTCDay() || 7));
  const year = thursday.getUTCFullYear();
  const week = Math.floor((thursday.getTime() - Date.UTC(year, 0, 1)) / DAY_MS / 7) + 1;
  return `${year}-W${String(week).padStart(2, '0')}`;
}

/** Newest of each group, for the first `count` groups met going back in time. */
function newestPerGroup(newestFirst: readonly DatedBackup[], group: (time: Date) => string, count: number): DatedBackup[] {
  const seen = new Set<string>();
  const kept: DatedBackup[] = [];
  for (const backup of newestFirst) {
    const key = group(backup.time);
    if (seen.has(key)) continue;
    if (seen.size === count) break;
    seen.add(key);
    kept.push(backup);
  }
  return kept;
}

/**
 * Daily: the newest backup of each of the 7 most recent UTC days that have
 * one. Weekly: among the backups older than the oldest daily's day, the
 * newest of each of the 4 most recent ISO weeks that have one. Days and
 * weeks without a backup (the program was not opened) do not count, so a
 * long pause never empties the folder; the newest backup is always kept.
 */
export function backupsToKeep(backups: readonly DatedBackup[]): Set<string> {
  const newestFirst = [...backups].sort((a, b) => b.time.getTime() - a.time.getTime() || b.name.localeCompare(a.name));
  const dailies = newestPerGroup(newestFirst, dayKey, DAILY_KEPT);
  const oldest = dailies.at(-1);
  const older = oldest ? newestFirst.filter((backup) => dayKey(backup.time) < dayKey(oldest.time)) : [];
  const weeklies = newestPerGroup(older, isoWeek, WEEKLY_KEPT);
  return new Set([...dailies, ...weeklies].map((backup) => backup.name));
}
