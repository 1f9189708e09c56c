import { describe, expect, it } from 'vitest';
import { backupsToKeep, isoWeek, type DatedBackup } from './autoBackupRotation';

const at = (iso: string): DatedBackup => ({ name: iso, time: new Date(iso) });

/** One backup at noon UTC on each of `days` days ending with `last`. */
function daily(last: string, days: number): DatedBackup[] {
  const end = new Date(`${last}T12:00:00.000Z`).getTime();
  return Array.from({ length: days }, (_, index) => at(new Date(end - index * 86_400_000).toISOString()));
}

const noon = (day: string) => `${day}T12:00:00.000Z`;

describe('backupsToKeep', () => {
  it.each([
    {
      name: 'the newest of each day while there are fewer than seven days',
      backups: [at('2026-12-16T09:00:00.000Z'), at('2026-12-16T18:30:00.000Z'), at('2026-12-15T23:59:59.999Z')],
      kept: ['2026-12-16T18:30:00.000Z', '2026-12-15T23:59:59.999Z'],
    },
    {
      // 2026-12-16 is a Wednesday: dailies Thursday 10th to the 16th, then the
      // newest before them in each of the four ISO weeks going back.
      name: 'seven dailies and four weeklies out of a month of daily backups',
      backups: daily('2026-12-16', 30),
      kept: [
        ...['16', '15', '14', '13', '12', '11', '10'].map((day) => noon(`2026-12-${day}`)),
        noon('2026-12-09'),
        noon('2026-12-06'),
        noon('2026-11-29'),
        noon('2026-11-22'),
      ],
    },
    {
      // Days without a backup do not count: the week of June 1st (a Monday) keeps its newest.
      name: 'a long pause keeps the last days that have backups',
      backups: [...daily('2026-06-08', 8), at(noon('2026-12-16'))],
      kept: [noon('2026-12-16'), ...['08', '07', '06', '05', '04', '03', '02'].map((day) => noon(`2026-06-${day}`))],
    },
    {
      name: 'weeks across the turn of the year are ISO weeks',
      backups: [...daily('2027-01-10', 7), at(noon('2027-01-03')), at(noon('2027-01-01')), at(noon('2026-12-28')), at(noon('2026-12-27'))],
      // 2027-01-01 (Friday) and 2027-01-03 (Sunday) fall in 2026-W53 with 2026-12-28.
      kept: [...daily('2027-01-10', 7).map((backup) => backup.name), noon('2027-01-03'), noon('2026-12-27')],
    },
    { name: 'nothing', backups: [], kept: [] },
  ])('$name', ({ backups, kept }) => {
    expect([...backupsToKeep(backups)].sort()).toEqual([...kept].sort());
  });

  it('never keeps more than eleven, and always the newest', () => {
    const backups = daily('2026-12-16', 200).flatMap((backup) => [backup, at(backup.name.replace('T12', 'T06'))]);
    const kept = backupsToKeep(backups);
    expect(kept.size).toBe(11);
    expect(kept.has(noon('2026-12-16'))).toBe(true);
  });
});

describe('isoWeek', () => {
  it.each([
    ['2026-12-16T12:00:00Z', '2026-W51'],
    ['2026-12-31T23:59:59Z', '2026-W53'],
    ['2027-01-03T00:00:00Z', '2026-W53'],
    ['2027-01-04T00:00:00Z', '2027-W01'],
    ['2024-12-30T00:00:00Z', '2025-W01'],
    ['2026-01-01T00:00:00Z', '2026-W01'],
  ])('%s is in %s', (time, week) => {
    expect(isoWeek(new Date(time))).toBe(week);
  });
});
