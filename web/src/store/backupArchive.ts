// The backup file: a ZIP archive holding one stored (uncompressed) entry,
// "database.json", with every row of every table. This module writes and
// reads that format and checks a chosen file completely before anything in
// the library is touched; it knows nothing of the database itself.

/** JSON member → table, in the order the members are written. */
export const BACKUP_MEMBERS: ReadonlyArray<readonly [member: string, table: string]> = [
  ['novels', 'novels'],
  ['chapters', 'chapters'],
  ['characters', 'characters'],
  ['locations', 'locations'],
  ['items', 'items'],
  ['factions', 'factions'],
  ['magic_systems', 'magic_systems'],
  ['cultures', 'cultures'],
  ['timeline_events', 'timeline_events'],
  ['bestiary', 'bestiary_flora'],
  ['settings', 'settings'],
  ['writing_stats', 'writing_stats'],
  ['notes', 'notes'],
  ['chapter_snapshots', 'chapter_snapshots'],
  ['timelines', 'timelines'],
  ['plot_edges', 'plot_edges'],
  ['lexicon', 'lexicon'],
  // The world graph's links name rows by id: kept and replaced with them, or
  // a restore would leave links to rows that no longer exist.
  ['world_relationships', 'world_relationships'],
];

export const BACKUP_ENTRY = 'database.json';
export const BACKUP_FORMAT_VERSION = '1.0';

/**
 * The most "database.json" may hold once unpacked. The restore sends the rows
 * to the host in one message, which is bounded anyway; this refuses an
 * archive that unpacks into far more than any library before unpacking it.
 */
export const MAX_ENTRY_BYTES = 256 * 1024 * 1024;

export type BackupValue = string | number | null;
export type BackupRow = Record<string, BackupValue>;

/** A checked backup: each table's rows, present only for the members the file has. */
export interface BackupContents {
  timestamp: string | null;
  tables: Map<string, BackupRow[]>;
}

/** A file refused by the checks; the message is meant for the writer. */
export class InvalidBackupError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'InvalidBackupError';
  }
}

/** "Quillmere_Backup_<UTC day>.zip". */
export function backupFileName(now: Date): string {
  return `Quillmere_Backup_${now.toISOString().slice(0, 10)}.zip`;
}

/** "database.json" as written: two-space indentation, members in their fixed order. */
export function backupJson(tables: ReadonlyMap<string, readonly unknown[]>, now: Date): string {
  const document: Record<string, unknown> = { version: BACKUP_FORMAT_VERSION, timestamp: now.toISOString() };
  for (const [member, table] of BACKUP_MEMBERS) document[member] = tables.get(table) ?? [];
  return JSON.stringify(document, null, 2);
}

/** The archive's bytes, with "database.json" stored without compression. */
export async function buildBackupArchive(
  tables: ReadonlyMap<string, readonly unknown[]>,
  now: Date,
): Promise<Uint8Array<ArrayBuffer>> {
  const { strToU8, zipSync } = await import('fflate');
  // fflate allocates plain ArrayBuffers; its types only say ArrayBufferLike.
  return zipSync({ [BACKUP_ENTRY]: [strToU8(backupJson(tables, now)), { level: 0, mtime: now }] }) as Uint8Array<ArrayBuffer>;
}

function describe(value: unknown): string {
  if (Array.isArray(value)) return 'una lista';
  return typeof value === 'object' ? 'un objeto' : 'un número demasiado grande';
}

function checkValue(member: string, index: number, column: string, value: unknown): BackupValue {
  if (value === null || typeof value === 'string') return value;
  if (typeof value === 'boolean') return value ? 1 : 0;
  // JSON.parse only yields finite numbers; beyond 2^53 the number read is no longer the one written.
  if (typeof value === 'number' && (!Number.isInteger(value) || Number.isSafeInteger(value))) return value;
  throw new InvalidBackupError(
    `La fila ${index + 1} de "${member}" tiene en "${column}" un valor que no se puede guardar (${describe(value)}).`,
  );
}

function checkRows(member: string, value: unknown): BackupRow[] {
  if (!Array.isArray(value)) throw new InvalidBackupError(`"${member}" no es una lista de filas.`);
  return value.map((row: unknown, index) => {
    if (row === null || typeof row !== 'object' || Array.isArray(row)) {
      throw new InvalidBackupError(`La fila ${index + 1} de "${member}" no es un objeto.`);
    }
    const checked: BackupRow = {};
    for (const [column, cell] of Object.entries(row)) checked[column] = checkValue(member, index, column, cell);
    return checked;
  });
}

/** Checks the parsed "database.json"; members it does not know are ignored. */
export function checkBackupDocument(document: unknown): BackupContents {
  if (document === null || typeof document !== 'object' || Array.isArray(document)) {
    throw new InvalidBackupError('database.json no contiene un objeto.');
  }
  const members = document as Record<string, unknown>;
  const tables = new Map<string, BackupRow[]>();
  for (const [member, table] of BACKUP_MEMBERS) {
    if (Object.hasOwn(members, member) && members[member] !== undefined) tables.set(table, checkRows(member, members[member]));
  }
  const timestamp = typeof members.timestamp === 'string' ? members.timestamp : null;
  return { timestamp, tables };
}

function unpackEntry(unzipSync: typeof import('fflate').unzipSync, bytes: Uint8Array): Uint8Array {
  let tooLarge = false;
  let files: Record<string, Uint8Array>;
  try {
    files = unzipSync(bytes, {
      filter: (file) => {
        if (file.name !== BACKUP_ENTRY) return false;
        // Declared sizes bound the unpacking: fflate writes into a buffer of
        // the declared size and refuses ratios deflate cannot reach.
        tooLarge = file.originalSize > MAX_ENTRY_BYTES;
        return !tooLarge;
      },
    });
  } catch {
    throw new InvalidBackupError('El archivo no es un archivo ZIP válido.');
  }
  if (tooLarge) {
    throw new InvalidBackupError(
      `database.json ocupa más de ${MAX_ENTRY_BYTES / 1024 / 1024} MB descomprimido; no se abrirá.`,
    );
  }
  const entry = files[BACKUP_ENTRY];
  if (!entry) throw new InvalidBackupError('Archivo de respaldo inválido: falta database.json');
  return entry;
}

/**
 * Opens and checks a backup completely: a ZIP archive, with "database.json"
 * of a sane size, parsing as JSON, every known member a list of objects
 * whose values are text, numbers or null. Fails with InvalidBackupError.
 */
export async function readBackupArchive(bytes: Uint8Array): Promise<BackupContents> {
  const { strFromU8, unzipSync } = await import('fflate');
  const entry = unpackEntry(unzipSync, bytes);
  let document: unknown;
  try {
    document = JSON.parse(strFromU8(entry));
  } catch {
    throw new InvalidBackupError('database.json no es un JSON válido.');
  }
  return checkBackupDocument(document);
}

/** What a backup holds, shown before the writer agrees to replace the library. */
export interface BackupSummary {
  timestamp: string | null;
  novels: number;
  chapters: number;
  characters: number;
  words: number;
  /** The first few novel titles, in file order. */
  titles: string[];
  moreTitles: number;
}

const SHOWN_TITLES = 5;

export function summarizeBackup(contents: BackupContents): BackupSummary {
  const rows = (table: string) => contents.tables.get(table) ?? [];
  const novels = rows('novels');
  const titles = novels.map((novel) => (typeof novel.title === 'string' ? novel.title : '')).filter(Boolean);
  const words = rows('chapters').reduce(
    (sum, chapter) => sum + (typeof chapter.word_count === 'number' && chapter.word_count > 0 ? chapter.word_count : 0),
    0,
  );
  return {
    timestamp: contents.timestamp,
    novels: novels.length,
    chapters: rows('chapters').length,
    characters: rows('characters').length,
    words,
    titles: titles.slice(0, SHOWN_TITLES),
    moreTitles: Math.max(0, titles.length - SHOWN_TITLES),
  };
}
