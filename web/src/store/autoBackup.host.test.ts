import { chmodSync, chownSync, readdirSync, rmSync, statSync, truncateSync } from 'node:fs';
import path from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { harnessAvailable, makeTempHome, startHarness, type HostHarness } from '../test/hostHarness';
import type { InvokeArgs, InvokeOptions } from './bridge';

// The automatic backups against the real host: each library runs in its own
// harness and temporary home, with the store modules imported afresh. Dates
// are passed in; the backups' names carry them.

type AutoBackupModule = typeof import('./autoBackup');

const running: HostHarness[] = [];
afterEach(async () => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  while (running.length > 0) await running.pop()?.close();
});

const backupsFolder = (home: string) => path.join(home, '.config/com.quillmere.app/backups');
const filesIn = (home: string) => readdirSync(backupsFolder(home)).sort();
const zipsIn = (home: string) => filesIn(home).filter((name) => name.endsWith('.zip'));

async function startLibrary(options: Parameters<typeof startHarness>[0] = undefined) {
  const harness = startHarness(options);
  running.push(harness);
  harness.install();
  vi.resetModules();
  const db = await (await import('./db')).getDb();
  if (!db) throw new Error('expected the host database');
  const auto: AutoBackupModule = await import('./autoBackup');
  return { harness, db, auto };
}

async function seed(db: NonNullable<Awaited<ReturnType<typeof import('./db').getDb>>>) {
  await db.execute("INSERT INTO novels (id, title) VALUES (1, 'El faro'), (2, 'La isla')");
  await db.execute(
    "INSERT INTO chapters (novel_id, title, content, word_count) VALUES (1, 'Uno', '<p>Niebla y sal</p>', 3), (2, 'Dos', '<p>Sal</p>', 1)",
  );
  await db.execute("INSERT INTO characters (novel_id, name) VALUES (1, 'Aria')");
}

const noon = (day: number) => new Date(Date.UTC(2026, 11, day, 12));

/** Runs every later command through `wrap`, which may spoil the files first. */
function intercept(harness: HostHarness, wrap: (command: string, args: InvokeArgs | undefined) => void) {
  const invoke = harness.bridge.invoke;
  window.__QUILLMERE__ = {
    ...harness.bridge,
    invoke: (command: string, args?: InvokeArgs, options?: InvokeOptions) => {
      wrap(command, args);
      return invoke(command, args, options);
    },
  };
}

describe.skipIf(!harnessAvailable)('automatic backups (host harness)', () => {
  it('writes, checks and rotates: exactly the 7 daily and 4 weekly stay', async () => {
    const { harness, db, auto } = await startLibrary();
    await seed(db);
    for (let day = 1; day <= 16; day += 1) {
      expect(await auto.runAutoBackup('close', noon(day))).toMatchObject({ status: 'written' });
    }
    // A second one on the last day replaces that day's daily.
    const last = await auto.runAutoBackup('close', new Date(Date.UTC(2026, 11, 16, 20, 5, 7, 9)));
    expect(last).toMatchObject({ status: 'written', name: 'Quillmere_Backup_2026-12-16_200507009.zip' });

    // 2026-12-16 is a Wednesday: the dailies are the 10th to the 16th (its
    // newest); the weeklies the newest before them in the weeks of Monday
    // the 7th and of Monday November 30th, the only two.
    const expected = [10, 11, 12, 13, 14, 15].map((day) => auto.autoBackupName(noon(day)));
    expected.push('Quillmere_Backup_2026-12-16_200507009.zip', auto.autoBackupName(noon(9)), auto.autoBackupName(noon(6)));
    expect(zipsIn(harness.home)).toEqual(expected.sort());
    expect(filesIn(harness.home)).toEqual([...expected, ...expected.map((name) => name.replace('.zip', '.json'))].sort());

    // The start of a day that has a good backup writes none; the next day's start does.
    expect(await auto.runAutoBackup('start', new Date(Date.UTC(2026, 11, 16, 23)))).toEqual({ status: 'skipped' });
    expect(await auto.runAutoBackup('start', noon(17))).toMatchObject({ status: 'written' });

    const [newest] = await auto.listAutoBackups();
    expect(newest).toMatchObject({ name: auto.autoBackupName(noon(17)), time: noon(17) });
    expect(newest?.size).toBe(statSync(path.join(backupsFolder(harness.home), newest?.name ?? '')).size);
    expect(newest?.record).toMatchObject({
      trigger: 'start',
      rows: { novels: 2, chapters: 2, characters: 1, settings: 1 },
      summary: { novels: 2, chapters: 2, characters: 1, words: 4 },
    });
    const contents = await auto.readAutoBackup(newest?.name ?? '');
    expect(contents.tables.get('novels')).toHaveLength(2);
    // The search index is derived data: never in a backup.
    expect([...contents.tables.keys()].filter((table) => table.startsWith('search'))).toEqual([]);
  });

  it('a newest backup damaged on disk never costs the older ones, and says so once', async () => {
    const { harness, db, auto } = await startLibrary();
    await seed(db);
    for (let day = 1; day <= 9; day += 1) expect(await auto.runAutoBackup('close', noon(day))).toMatchObject({ status: 'written' });
    expect(zipsIn(harness.home)).toHaveLength(8);
    const before = filesIn(harness.home);
    // The disk gives back half of every new backup.
    intercept(harness, (command, args) => {
      const name = args && !(args instanceof Uint8Array) ? String(args.name) : '';
      if (command === 'plugin:fs|backup_read' && name.endsWith('.zip') && !before.includes(name)) {
        const file = path.join(backupsFolder(harness.home), name);
        truncateSync(file, Math.floor(statSync(file).size / 2));
      }
    });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);

    expect(await auto.runAutoBackup('close', noon(19))).toMatchObject({ status: 'failed', stage: 'check' });
    expect(filesIn(harness.home)).toEqual(before);

    // The start run fails: the notification centre hears it once.
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(noon(20));
    const removes = () => harness.calls.filter((call) => call.command === 'plugin:fs|backup_remove').length;
    const removedBefore = removes();
    const report = vi.fn();
    const stop = auto.scheduleAutoBackups({ report, delayMs: 0 });
    await vi.waitFor(() => expect(report).toHaveBeenCalledTimes(1), { timeout: 5000 });
    // The failed run takes its own damaged backup away again.
    await vi.waitFor(() => expect(removes()).toBe(removedBefore + 1), { timeout: 5000 });
    stop();
    vi.useRealTimers();
    expect(report).toHaveBeenCalledTimes(1);
    expect(report.mock.calls[0]?.[0]).toMatchObject({ title: 'Copia automática no verificada' });
    expect(filesIn(harness.home)).toEqual(before);
  });

  it('a backups folder that refuses writes keeps the old backups', async () => {
    const home = makeTempHome();
    const first = await startLibrary({ home });
    await seed(first.db);
    for (let day = 1; day <= 3; day += 1) {
      expect(await first.auto.runAutoBackup('close', noon(day))).toMatchObject({ status: 'written' });
    }
    await running.pop()?.close();
    const before = filesIn(home);
    expect(before).toHaveLength(6);

    // Root writes anyway: the harness then runs as another user, who owns the home but not the right to write there.
    const runsAsRoot = process.getuid?.() === 0;
    const nobody = { uid: 65534, gid: 65534 };
    if (runsAsRoot) {
      const chownTree = (target: string) => {
        chownSync(target, nobody.uid, nobody.gid);
        if (statSync(target).isDirectory()) for (const entry of readdirSync(target)) chownTree(path.join(target, entry));
      };
      chownTree(home);
    }
    chmodSync(backupsFolder(home), 0o555);
    const { auto, harness } = await startLibrary({ home, user: runsAsRoot ? nobody : undefined });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const outcome = await auto.runAutoBackup('close', noon(10));
    expect(outcome).toMatchObject({ status: 'failed', stage: 'write' });
    expect(String((outcome as { error: unknown }).error)).toMatch(/Permission denied/);
    expect(filesIn(home)).toEqual(before);
    expect(harness.calls.some((call) => call.command === 'plugin:fs|backup_remove')).toBe(false);
    chmodSync(backupsFolder(home), 0o755);
    await running.pop()?.close();
    rmSync(home, { recursive: true, force: true });
  });
});
