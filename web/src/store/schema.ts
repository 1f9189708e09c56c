import { ensureSearchIndex } from '../search/searchIndex';
import type { Database } from './db';

// Each start runs every step below, and the presence of a column is what
// tells an old database from a new one. Columns added after the first release
// are never in a CREATE statement but are added by the later steps, so fresh
// and upgraded databases converge. Once the steps have run, the database's
// user_version records how many steps this version has: a database carrying a
// higher number was written by a newer version and is left alone.

/** The number of schema steps; stored as the database's user_version once they have run. */
export const SCHEMA_VERSION = 15;

const TIMESTAMPS = 'created_at DATETIME DEFAULT CURRENT_TIMESTAMP, updated_at DATETIME DEFAULT CURRENT_TIMESTAMP';
const NOVEL_FK = 'FOREIGN KEY (novel_id) REFERENCES novels (id) ON DELETE CASCADE';

function entityTable(name: string, columns: string): string {
  return `CREATE TABLE IF NOT EXISTS ${name} (id INTEGER PRIMARY KEY AUTOINCREMENT, novel_id INTEGER, ${columns}, ${TIMESTAMPS}, ${NOVEL_FK})`;
}

const CORE_TABLES = [
  `CREATE TABLE IF NOT EXISTS novels (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, description TEXT, image TEXT, categories TEXT, tags TEXT, saga TEXT, status TEXT DEFAULT 'active', metadata TEXT DEFAULT '{}', ${TIMESTAMPS})`,
  entityTable(
    'chapters',
    `title TEXT, content TEXT, summary TEXT, objective TEXT, location TEXT, characters TEXT, order_index INTEGER, word_count INTEGER DEFAULT 0, status TEXT DEFAULT 'draft', metadata TEXT DEFAULT '{}'`,
  ),
  entityTable(
    'characters',
    `name TEXT NOT NULL, description TEXT, image TEXT, role TEXT, status TEXT DEFAULT 'active', biography TEXT, metadata TEXT`,
  ),
  `CREATE TABLE IF NOT EXISTS settings (id INTEGER PRIMARY KEY DEFAULT 1, name TEXT DEFAULT 'Escritor Anónimo', alias TEXT DEFAULT '@autor', avatar TEXT, socials TEXT DEFAULT '{}', theme TEXT DEFAULT 'dark', daily_goal INTEGER DEFAULT 1000, streak INTEGER DEFAULT 0, last_write_date TEXT, updated_at DATETIME DEFAULT CURRENT_TIMESTAMP)`,
  `CREATE TABLE IF NOT EXISTS writing_stats (id INTEGER PRIMARY KEY AUTOINCREMENT, date TEXT UNIQUE, words_count INTEGER DEFAULT 0, goal INTEGER DEFAULT 1000)`,
];

const SETTINGS_COLUMNS: ReadonlyArray<readonly [string, string]> = [
  ['daily_goal', 'INTEGER DEFAULT 1000'],
  ['streak', 'INTEGER DEFAULT 0'],
  ['last_write_date', 'TEXT'],
  ['ai_enabled', 'INTEGER DEFAULT 0'],
  ['ai_provider', "TEXT DEFAULT 'openai'"],
  ['ai_metadata', "TEXT DEFAULT '{}'"],
];

const WORLD_TABLES = [
  entityTable('locations', 'name TEXT NOT NULL, type TEXT, description TEXT, image TEXT, parent_id INTEGER, metadata TEXT'),
  entityTable(
    'items',
    'name TEXT NOT NULL, type TEXT, description TEXT, image TEXT, rarity TEXT, parent_id INTEGER, parent_type TEXT, metadata TEXT',
  ),
  entityTable(
    'factions',
    'name TEXT NOT NULL, type TEXT, description TEXT, image TEXT, motto TEXT, parent_id INTEGER, parent_type TEXT, metadata TEXT',
  ),
  entityTable(
    'magic_systems',
    'name TEXT NOT NULL, type TEXT, description TEXT, power_source TEXT, rules TEXT, image TEXT, metadata TEXT',
  ),
  entityTable(
    'cultures',
    'name TEXT NOT NULL, type TEXT, description TEXT, traditions TEXT, beliefs TEXT, image TEXT, metadata TEXT',
  ),
  entityTable('timeline_events', 'title TEXT NOT NULL, event_date TEXT, type TEXT, description TEXT, metadata TEXT, image TEXT'),
  entityTable('bestiary_flora', 'name TEXT NOT NULL, species_type TEXT, description TEXT, habitat TEXT, metadata TEXT, image TEXT'),
];

const LINKED_TABLES = [
  'characters',
  'locations',
  'items',
  'factions',
  'magic_systems',
  'cultures',
  'timeline_events',
  'bestiary_flora',
];

const NOTE_TABLES = [
  entityTable('notes', "title TEXT, content TEXT, color TEXT DEFAULT 'yellow'"),
  `CREATE TABLE IF NOT EXISTS chapter_snapshots (id INTEGER PRIMARY KEY AUTOINCREMENT, chapter_id INTEGER, content TEXT, note TEXT, created_at DATETIME DEFAULT CURRENT_TIMESTAMP, FOREIGN KEY(chapter_id) REFERENCES chapters(id) ON DELETE CASCADE)`,
];

const PLOT_TABLES = [
  entityTable('timelines', "title TEXT NOT NULL, description TEXT, metadata TEXT DEFAULT '{}'"),
  `CREATE TABLE IF NOT EXISTS plot_edges (id TEXT PRIMARY KEY, novel_id INTEGER, source TEXT, target TEXT, label TEXT, type TEXT DEFAULT 'smoothstep', metadata TEXT DEFAULT '{}', ${NOVEL_FK})`,
];

const LEXICON_TABLE = `CREATE TABLE IF NOT EXISTS lexicon (id INTEGER PRIMARY KEY AUTOINCREMENT, novel_id INTEGER, word TEXT NOT NULL, type TEXT DEFAULT 'fantasy', created_at DATETIME DEFAULT CURRENT_TIMESTAMP, ${NOVEL_FK}, UNIQUE(novel_id, word))`;

const WORLD_RELATIONSHIPS_TABLE = `CREATE TABLE IF NOT EXISTS world_relationships (id TEXT PRIMARY KEY, novel_id INTEGER, source TEXT, target TEXT, label TEXT)`;

// Columns added over the releases, each tried on its own at every start. A
// column that already exists makes its ALTER fail, which is the normal case.
const LATER_COLUMNS_A = [
  "ALTER TABLE chapters ADD COLUMN metadata TEXT DEFAULT '{}'",
  'ALTER TABLE factions ADD COLUMN parent_id INTEGER',
  'ALTER TABLE factions ADD COLUMN parent_type TEXT',
  'ALTER TABLE items ADD COLUMN parent_id INTEGER',
  'ALTER TABLE items ADD COLUMN parent_type TEXT',
];

const LATER_COLUMNS_B = [
  "ALTER TABLE chapters ADD COLUMN plotting_color TEXT DEFAULT '#ec4899'",
  'ALTER TABLE chapters ADD COLUMN arc_name TEXT',
  "ALTER TABLE novels ADD COLUMN plotting_data TEXT DEFAULT '{}'",
  'ALTER TABLE chapters ADD COLUMN tension_level INTEGER DEFAULT 1',
  "ALTER TABLE plot_edges ADD COLUMN style_type TEXT DEFAULT 'smoothstep'",
  "ALTER TABLE plot_edges ADD COLUMN color TEXT DEFAULT '#ec4899'",
];

async function runAll(db: Database, statements: readonly string[]): Promise<void> {
  for (const statement of statements) await db.execute(statement);
}

async function tryEach(db: Database, statements: readonly string[]): Promise<void> {
  for (const statement of statements) {
    await db.execute(statement).catch(() => undefined);
  }
}

async function columnNames(db: Database, table: string): Promise<Set<string>> {
  const rows = await db.select<{ name: string }>(`PRAGMA table_info(${table})`);
  return new Set(rows.map((row) => row.name));
}

async function addMissingColumns(
  db: Database,
  table: string,
  columns: ReadonlyArray<readonly [string, string]>,
): Promise<void> {
  const present = await columnNames(db, table);
  for (const [name, type] of columns) {
    if (!present.has(name)) await db.execute(`ALTER TABLE ${table} ADD COLUMN ${name} ${type}`);
  }
}

async function ensureSettingsRow(db: Database): Promise<void> {
  const rows = await db.select('SELECT * FROM settings WHERE id = 1');
  if (rows.length === 0) {
    await db.execute("INSERT INTO settings (id, name, alias) VALUES (1, 'Escritor Anónimo', '@autor')");
  }
}

async function upgradeOlderTables(db: Database): Promise<void> {
  await addMissingColumns(db, 'novels', [
    ['saga', 'TEXT'],
    ['metadata', "TEXT DEFAULT '{}'"],
  ]);
  await addMissingColumns(db, 'chapters', [['metadata', "TEXT DEFAULT '{}'"]]);
  await addMissingColumns(db, 'characters', [
    ['biography', 'TEXT'],
    ['metadata', 'TEXT'],
  ]);
}

/** The schema version stored in the database: 0 before the first start of a version that records it. */
export async function readSchemaVersion(db: Database): Promise<number> {
  const [row] = await db.select<{ user_version: number }>('PRAGMA user_version');
  return row?.user_version ?? 0;
}

/**
 * Brings the database to the current schema and records its version. Safe to
 * run on every start; `storedVersion` is what readSchemaVersion answered.
 */
export async function runSchemaSteps(db: Database, storedVersion: number): Promise<void> {
  await runAll(db, CORE_TABLES);
  await ensureSettingsRow(db);
  try {
    await addMissingColumns(db, 'settings', SETTINGS_COLUMNS);
  } catch (error) {
    console.error('Migration error for settings table:', error);
  }
  try {
    await upgradeOlderTables(db);
  } catch (error) {
    console.error('General migration error:', error);
  }
  await runAll(db, WORLD_TABLES);
  await tryEach(
    db,
    LINKED_TABLES.map((table) => `ALTER TABLE ${table} ADD COLUMN secondary_novels TEXT DEFAULT '[]'`),
  );
  await runAll(db, NOTE_TABLES);
  await tryEach(db, LATER_COLUMNS_A);
  await runAll(db, PLOT_TABLES);
  await tryEach(db, LATER_COLUMNS_B);
  await tryEach(db, [LEXICON_TABLE, "ALTER TABLE novels ADD COLUMN language TEXT DEFAULT 'es-MX'", WORLD_RELATIONSHIPS_TABLE]);
  // The text's revision, which a text save checks so it never overwrites another writer's text unseen.
  await tryEach(db, ['ALTER TABLE chapters ADD COLUMN revision INTEGER NOT NULL DEFAULT 0']);
  // The full-text index: built once for a library without one, its triggers kept.
  // The library stays usable without it, so a failure here only goes to the log.
  await ensureSearchIndex(db).catch((error: unknown) => console.error('Search index error:', error));
  // Written only when it changes, so a start on an up-to-date file writes nothing.
  if (storedVersion < SCHEMA_VERSION) await db.execute(`PRAGMA user_version = ${SCHEMA_VERSION}`);
}
