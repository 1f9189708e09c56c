import { readTables } from './backup';
import {
  BACKUP_MEMBERS,
  buildBackupArchive,
  readBackupArchive,
  summarizeBackup,
  type BackupContents,
  type BackupSummary,
} from './backupArchive';
import { backupsToKeep, dayKey, type DatedBackup } from './autoBackupRotation';
import { hasHost, onWindowClose } from './bridge';
import { getDb, type Database } from './db';
import {
  backupFolderList,
  backupFolderRead,
  backupFolderRemove,
  backupFolderWrite,
  type BackupFolderEntry,
} from './hostCommands';

// Automatic backups in the "backups" folder of the configuration folder, in
// the manual backup's format: one on start (at most one a day) and one when
// the window closes. Each is written whole under its final name by the host
// (temporary file, then one rename), read back and checked: it must open,
// parse and hold exactly as many rows per table as the database had. Only
// then is its check record "<same name>.json" written, and only a backup
// with a record counts as good. Old backups are removed only after a new one
// passed its check, so a backup that is cut short, damaged or refused never
// costs the ones before it.

export type AutoBackupTrigger = 'start' | 'close';

export type AutoBackupOutcome =
  | { status: 'skipped' }
  | { status: 'written'; name: string; removed: string[] }
  | { status: 'failed'; stage: 'write' | 'check'; error: unknown };

/** What the check record keeps beside a good backup, for the settings list. */
export interface AutoBackupRecord {
  backup: string;
  timestamp: string;
  trigger: AutoBackupTrigger;
  size: number;
  rows: Record<string, number>;
  summary: BackupSummary;
}

/** A good automatic backup as the settings list shows it; `record` is null when it cannot be read. */
export interface AutoBackupEntry {
  name: string;
  time: Date;
  size: number;
  record: AutoBackupRecord | null;
}

const NAME_PATTERN = /^Quillmere_Backup_(\d{4}-\d{2}-\d{2})_(\d{2})(\d{2})(\d{2})(\d{3})\.(zip|json)$/;
const TABLES = BACKUP_MEMBERS.map(([, table]) => table);
/** Reads of the library are retried while a row is added or removed between them. */
const SNAPSHOT_ATTEMPTS = 3;

/** "Quillmere_Backup_<UTC day>_<HHMMSSmmm>.zip": sorted by name is sorted by time. */
export function autoBackupName(time: Date): string {
  const clock = time.toISOString().slice(11, 23).replace(/[:.]/g, '');
  return `Quillmere_Backup_${dayKey(time)}_${clock}.zip`;
}

function recordName(backup: string): string {
  return backup.replace(/\.zip$/, '.json');
}

/** The moment in an automatic backup's (or its record's) name; null for any other name. */
export function autoBackupTime(name: string): Date | null {
  const match = NAME_PATTERN.exec(name);
  if (!match) return null;
  const [, day, hours, minutes, seconds, ms] = match;
  const time = new Date(`${day}T${hours}:${minutes}:${seconds}.${ms}Z`);
  return Number.isNaN(time.getTime()) ? null : time;
}

/** The backup failed its check after it was written. */
export class AutoBackupCheckError extends Error {
  constructor(message: string, options?: ErrorOptions) {
    super(message, options);
    this.name = 'AutoBackupCheckError';
  }
}

async function countRows(db: Database): Promise<Record<string, number>> {
  // One statement: the counts of all tables come from one moment.
  const columns = TABLES.map((table) => `(SELECT COUNT(*) FROM ${table}) AS ${table}`).join(', ');
  const [counts] = await db.select<Record<string, number>>(`SELECT ${columns}`);
  return counts ?? {};
}

async function snapshot(db: Database): Promise<{ tables: Map<string, unknown[]>; rows: Record<string, number> }> {
  for (let attempt = 1; ; attempt += 1) {
    const tables = await readTables(db);
    const rows = await countRows(db);
    const steady = TABLES.every((table) => tables.get(table)?.length === rows[table]);
    // Still changing after the last attempt: the check below says so.
    if (steady || attempt === SNAPSHOT_ATTEMPTS) return { tables, rows };
  }
}

/** Reads the written file back: it must open, parse and hold the database's row counts. */
async function checkWritten(name: string, rows: Record<string, number>): Promise<BackupContents> {
  let contents: BackupContents;
  try {
    contents = await readBackupArchive(await backupFolderRead(name));
  } catch (error) {
    throw new AutoBackupCheckError(`${name} cannot be read back: ${String(error)}`, { cause: error });
  }
  for (const table of TABLES) {
    const found = contents.tables.get(table)?.length;
    if (found !== rows[table]) {
      throw new AutoBackupCheckError(`${name} holds ${found ?? 'no'} rows of ${table}; the database has ${rows[table]}`);
    }
  }
  return contents;
}

/** The automatic backups among the folder's files that passed their check. */
function goodBackupsIn(files: readonly BackupFolderEntry[]): Array<DatedBackup & { size: number }> {
  const names = new Set(files.map((file) => file.name));
  return files.flatMap((file) => {
    const time = autoBackupTime(file.name);
    return time && file.name.endsWith('.zip') && names.has(recordName(file.name)) ? [{ name: file.name, time, size: file.size }] : [];
  });
}

async function goodBackups(): Promise<Array<DatedBackup & { size: number }>> {
  return goodBackupsIn(await backupFolderList());
}

/**
 * Removes every automatic backup file the rotation does not keep: good ones
 * beyond the 7 daily and 4 weekly, backups never checked (cut short by a
 * close, or failed) and records left without their backup. A removal that
 * fails is logged and tried again next time.
 */
async function rotate(): Promise<string[]> {
  const removed: string[] = [];
  let files: BackupFolderEntry[];
  try {
    files = await backupFolderList();
  } catch (error) {
    console.error('Could not list the backups to rotate', error);
    return removed;
  }
  const keep = backupsToKeep(goodBackupsIn(files));
  for (const file of files) {
    const backup = file.name.replace(/\.json$/, '.zip');
    if (!autoBackupTime(file.name) || keep.has(backup)) continue;
    try {
      await backupFolderRemove(file.name);
      removed.push(file.name);
    } catch (error) {
      console.error('Could not remove old backup', file.name, error);
    }
  }
  return removed;
}

async function writeChecked(db: Database, trigger: AutoBackupTrigger, now: Date): Promise<AutoBackupOutcome> {
  const name = autoBackupName(now);
  const { tables, rows } = await snapshot(db);
  const bytes = await buildBackupArchive(tables, now);
  try {
    await backupFolderWrite(name, bytes);
  } catch (error) {
    return { status: 'failed', stage: 'write', error };
  }
  let contents: BackupContents;
  try {
    contents = await checkWritten(name, rows);
  } catch (error) {
    // Never counted as good without a record; removed now so it is not even listed.
    await backupFolderRemove(name).catch(() => undefined);
    return { status: 'failed', stage: 'check', error };
  }
  const record: AutoBackupRecord = {
    backup: name,
    timestamp: now.toISOString(),
    trigger,
    size: bytes.length,
    rows,
    summary: summarizeBackup(contents),
  };
  try {
    await backupFolderWrite(recordName(name), new TextEncoder().encode(JSON.stringify(record, null, 2)));
  } catch (error) {
    return { status: 'failed', stage: 'write', error };
  }
  return { status: 'written', name, removed: await rotate() };
}

let running: Promise<AutoBackupOutcome> | null = null;

/**
 * Writes, checks and rotates one automatic backup. On start it is skipped
 * when a good backup of the same UTC day exists; one run at a time. Without the host there is nothing to do.
 */
export async function runAutoBackup(trigger: AutoBackupTrigger, now = new Date()): Promise<AutoBackupOutcome> {
  // A close during a run waits for that run rather than starting another.
  if (running) return trigger === 'close' ? running : { status: 'skipped' };
  if (!hasHost()) return { status: 'skipped' };
  const run = (async (): Promise<AutoBackupOutcome> => {
    const db = await getDb();
    if (!db) return { status: 'skipped' };
    if (trigger === 'start') {
      const today = dayKey(now);
      if ((await goodBackups()).some((backup) => dayKey(backup.time) === today)) return { status: 'skipped' };
    }
    return writeChecked(db, trigger, now);
  })();
  running = run;
  try {
    const outcome = await run;
    if (outcome.status === 'failed') console.error('Automatic backup failed:', outcome.error);
    return outcome;
  } catch (error) {
    console.error('Automatic backup failed:', error);
    return { status: 'failed', stage: 'write', error };
  } finally {
    running = null;
  }
}

function parseRecord(bytes: Uint8Array, name: string): AutoBackupRecord | null {
  try {
    const record = JSON.parse(new TextDecoder().decode(bytes)) as Partial<AutoBackupRecord> | null;
    return record && record.backup === name && record.summary ? (record as AutoBackupRecord) : null;
  } catch {
    return null;
  }
}

/** The good automatic backups, newest first, with what their records say. */
export async function listAutoBackups(): Promise<AutoBackupEntry[]> {
  const backups = (await goodBackups()).sort((a, b) => b.time.getTime() - a.time.getTime());
  return Promise.all(
    backups.map(async ({ name, time, size }) => {
      const record = await backupFolderRead(recordName(name)).then(
        (bytes) => parseRecord(bytes, name),
        () => null,
      );
      return { name, time, size, record };
    }),
  );
}

/** Opens and checks an automatic backup for the restore preview; fails with InvalidBackupError. */
export async function readAutoBackup(name: string): Promise<BackupContents> {
  return readBackupArchive(await backupFolderRead(name));
}

/** What the notification centre is told when an automatic backup fails. */
export interface AutoBackupNotice {
  title: string;
  message: string;
}

function notice(outcome: Extract<AutoBackupOutcome, { status: 'failed' }>): AutoBackupNotice {
  return outcome.stage === 'check'
    ? {
        title: 'Copia automática no verificada',
        message: 'La copia de seguridad automática no superó la comprobación. Se conservan las copias anteriores.',
      }
    : {
        title: 'Copia automática no guardada',
        message: 'No se pudo guardar la copia de seguridad automática. Se conservan las copias anteriores.',
      };
}

/** After start-up, once the first screen is up. */
export const START_DELAY_MS = 4000;

export interface AutoBackupSchedule {
  /** Told once when a backup fails. */
  report(notice: AutoBackupNotice): void;
  /** Runs first when the window closes (the writer's pending text goes in before the backup). */
  beforeClose?(): Promise<unknown>;
  /** A close backup failed: the writer chooses to close anyway or to stay; without it, `report` is told. */
  closeFailed?(notice: AutoBackupNotice): Promise<'close' | 'stay'>;
  delayMs?: number;
}

/**
 * The page's automatic backups: one on start, after `delayMs` so the first
 * screen never waits for it, and one when the window closes. The host tells
 * the page that it closes and waits for the backup within a bound; a reload
 * runs none. When the close backup fails, the writer is asked whether to
 * close anyway. Returns the function that stops them.
 */
export function scheduleAutoBackups({
  report,
  beforeClose,
  closeFailed,
  delayMs = START_DELAY_MS,
}: AutoBackupSchedule): () => void {
  let reported = false;
  const reportFailure = (outcome: AutoBackupOutcome) => {
    if (outcome.status !== 'failed' || reported) return;
    reported = true;
    report(notice(outcome));
  };
  const timer = setTimeout(() => {
    void runAutoBackup('start').then(reportFailure);
  }, delayMs);
  const stopClose = onWindowClose(async () => {
    clearTimeout(timer);
    await beforeClose?.();
    const outcome = await runAutoBackup('close');
    // The window is about to go: a notice alone could go unseen.
    if (outcome.status === 'failed' && closeFailed) return closeFailed(notice(outcome)).then((choice) => (choice === 'stay' ? 'stay' : undefined));
    reportFailure(outcome);
    return undefined;
  });
  return () => {
    clearTimeout(timer);
    stopClose();
  };
}
