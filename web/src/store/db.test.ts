import { afterEach, describe, expect, it, vi } from 'vitest';
import { harnessAvailable, makeTempHome, startHarness, type HostHarness } from '../test/hostHarness';
import type { Database } from './db';
import { rmSync } from 'node:fs';

// Each test starts the host harness on its own temporary home and imports
// the store afresh, like a new start of the application.

const CONNECTION = 'sqlite:quillmere.db';
const TIMES = ['created_at DATETIME DEFAULT CURRENT_TIMESTAMP', 'updated_at DATETIME DEFAULT CURRENT_TIMESTAMP'];
const ID = 'id INTEGER PRIMARY KEY';
const NOVEL = 'novel_id INTEGER';
const LINKED = "secondary_novels TEXT DEFAULT '[]'";

/** Every table of a new database, its columns in order as "name TYPE constraints". */
const FRESH_SCHEMA: Record<string, string[]> = {
  novels: [
    ID,
    'title TEXT NOT NULL',
    'description TEXT',
    'image TEXT',
    'categories TEXT',
    'tags TEXT',
    'saga TEXT',
    "status TEXT DEFAULT 'active'",
    "metadata TEXT DEFAULT '{}'",
    ...TIMES,
    "plotting_data TEXT DEFAULT '{}'",
    "language TEXT DEFAULT 'es-MX'",
  ],
  chapters: [
    ID,
    NOVEL,
    'title TEXT',
    'content TEXT',
    'summary TEXT',
    'objective TEXT',
    'location TEXT',
    'characters TEXT',
    'order_index INTEGER',
    'word_count INTEGER DEFAULT 0',
    "status TEXT DEFAULT 'draft'",
    "metadata TEXT DEFAULT '{}'",
    ...TIMES,
    "plotting_color TEXT DEFAULT '#ec4899'",
    'arc_name TEXT',
    'tension_level INTEGER DEFAULT 1',
  ],
  characters: [
    ID,
    NOVEL,
    'name TEXT NOT NULL',
    'description TEXT',
    'image TEXT',
    'role TEXT',
    "status TEXT DEFAULT 'active'",
    'biography TEXT',
    'metadata TEXT',
    ...TIMES,
    LINKED,
  ],
  settings: [
    'id INTEGER DEFAULT 1 PRIMARY KEY',
    "name TEXT DEFAULT 'Escritor Anónimo'",
    "alias TEXT DEFAULT '@autor'",
    'avatar TEXT',
    "socials TEXT DEFAULT '{}'",
    "theme TEXT DEFAULT 'dark'",
    'daily_goal INTEGER DEFAULT 1000',
    'streak INTEGER DEFAULT 0',
    'last_write_date TEXT',
    'updated_at DATETIME DEFAULT CURRENT_TIMESTAMP',
    'ai_enabled INTEGER DEFAULT 0',
    "ai_provider TEXT DEFAULT 'openai'",
    "ai_metadata TEXT DEFAULT '{}'",
  ],
  writing_stats: [ID, 'date TEXT', 'words_count INTEGER DEFAULT 0', 'goal INTEGER DEFAULT 1000'],
  locations: [ID, NOVEL, 'name TEXT NOT NULL', 'type TEXT', 'description TEXT', 'image TEXT', 'parent_id INTEGER', 'metadata TEXT', ...TIMES, LINKED],
  items: [
    ID,
    NOVEL,
    'name TEXT NOT NULL',
    'type TEXT',
    'description TEXT',
    'image TEXT',
    'rarity TEXT',
    'parent_id INTEGER',
    'parent_type TEXT',
    'metadata TEXT',
    ...TIMES,
    LINKED,
  ],
  factions: [
    ID,
    NOVEL,
    'name TEXT NOT NULL',
    'type TEXT',
    'description TEXT',
    'image TEXT',
    'motto TEXT',
    'parent_id INTEGER',
    'parent_type TEXT',
    'metadata TEXT',
    ...TIMES,
    LINKED,
  ],
  magic_systems: [ID, NOVEL, 'name TEXT NOT NULL', 'type TEXT', 'description TEXT', 'power_source TEXT', 'rules TEXT', 'image TEXT', 'metadata TEXT', ...TIMES, LINKED],
  cultures: [ID, NOVEL, 'name TEXT NOT NULL', 'type TEXT', 'description TEXT', 'traditions TEXT', 'beliefs TEXT', 'image TEXT', 'metadata TEXT', ...TIMES, LINKED],
  timeline_events: [ID, NOVEL, 'title TEXT NOT NULL', 'event_date TEXT', 'type TEXT', 'description TEXT', 'metadata TEXT', 'image TEXT', ...TIMES, LINKED],
  bestiary_flora: [ID, NOVEL, 'name TEXT NOT NULL', 'species_type TEXT', 'description TEXT', 'habitat TEXT', 'metadata TEXT', 'image TEXT', ...TIMES, LINKED],
  notes: [ID, NOVEL, 'title TEXT', 'content TEXT', "color TEXT DEFAULT 'yellow'", ...TIMES],
  chapter_snapshots: [ID, 'chapter_id INTEGER', 'content TEXT', 'note TEXT', TIMES[0]],
  timelines: [ID, NOVEL, 'title TEXT NOT NULL', 'description TEXT', "metadata TEXT DEFAULT '{}'", ...TIMES],
  plot_edges: [
    'id TEXT PRIMARY KEY',
    NOVEL,
    'source TEXT',
    'target TEXT',
    'label TEXT',
    "type TEXT DEFAULT 'smoothstep'",
    "metadata TEXT DEFAULT '{}'",
    "style_type TEXT DEFAULT 'smoothstep'",
    "color TEXT DEFAULT '#ec4899'",
  ],
  lexicon: [ID, NOVEL, 'word TEXT NOT NULL', "type TEXT DEFAULT 'fantasy'", TIMES[0]],
  world_relationships: ['id TEXT PRIMARY KEY', NOVEL, 'source TEXT', 'target TEXT', 'label TEXT'],
};

interface ColumnInfo {
  name: string;
  type: string;
  notnull: number;
  dflt_value: string | null;
  pk: number;
}

async function columns(db: Database, table: string): Promise<string[]> {
  const rows = await db.select<ColumnInfo>(`PRAGMA table_info(${table})`);
  return rows.map(
    ({ name, type, notnull, dflt_value, pk }) =>
      `${name} ${type}${notnull ? ' NOT NULL' : ''}${dflt_value === null ? '' : ` DEFAULT ${dflt_value}`}${pk ? ' PRIMARY KEY' : ''}`,
  );
}

async function tableNames(db: Database): Promise<string[]> {
  const rows = await db.select<{ name: string }>(
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name",
  );
  return rows.map((row) => row.name);
}

/** Runs statements straight through the harness, before the store has opened anything. */
async function runSql(harness: HostHarness, statements: string[]): Promise<void> {
  const db = await harness.invoke('plugin:sql|load', { db: CONNECTION });
  for (const query of statements) await harness.invoke('plugin:sql|execute', { db, query, values: [] });
}

async function freshGetDb(): Promise<() => Promise<Database | null>> {
  vi.resetModules();
  return (await import('./db')).getDb;
}

async function openDb(): Promise<Database> {
  const db = await (await freshGetDb())();
  if (!db) throw new Error('expected a database');
  return db;
}

const running: HostHarness[] = [];
function harnessIn(home?: string): HostHarness {
  const harness = startHarness(home);
  harness.install();
  running.push(harness);
  return harness;
}

describe.skipIf(!harnessAvailable)('database opening and schema (host harness)', () => {
  afterEach(async () => {
    vi.restoreAllMocks();
    await Promise.all(running.splice(0).map((harness) => harness.close()));
  });

  it('creates every table and column on a fresh database, with the default settings row', async () => {
    harnessIn();
    const db = await openDb();

    expect(await tableNames(db)).toEqual(Object.keys(FRESH_SCHEMA).sort());
    for (const [table, expected] of Object.entries(FRESH_SCHEMA)) {
      expect({ table, columns: await columns(db, table) }).toEqual({ table, columns: expected });
    }
    expect(await db.select('SELECT id, name, alias, theme, daily_goal, streak, ai_enabled FROM settings')).toEqual([
      { id: 1, name: 'Escritor Anónimo', alias: '@autor', theme: 'dark', daily_goal: 1000, streak: 0, ai_enabled: 0 },
    ]);

    // The profile with its AI settings can be saved on the very first run.
    const saved = await db.execute('UPDATE settings SET ai_enabled = $1, ai_provider = $2, ai_metadata = $3 WHERE id = 1', [
      true,
      'claude',
      { model: 'x' },
    ]);
    expect(saved.rowsAffected).toBe(1);
    expect(await db.select('SELECT ai_enabled, ai_provider, ai_metadata FROM settings')).toEqual([
      { ai_enabled: 1, ai_provider: 'claude', ai_metadata: '{"model":"x"}' },
    ]);
  });

  it('brings an older database up to date without losing a row', async () => {
    const harness = harnessIn();
    const old = {
      novels: [ID, 'title TEXT NOT NULL', 'description TEXT', 'image TEXT', 'categories TEXT', 'tags TEXT', "status TEXT DEFAULT 'active'", ...TIMES],
      chapters: [ID, NOVEL, 'title TEXT', 'content TEXT', 'order_index INTEGER', 'word_count INTEGER DEFAULT 0', ...TIMES],
      characters: [ID, NOVEL, 'name TEXT NOT NULL', 'description TEXT', 'image TEXT', 'role TEXT', ...TIMES],
      settings: ['id INTEGER DEFAULT 1 PRIMARY KEY', 'name TEXT', 'alias TEXT', 'updated_at DATETIME DEFAULT CURRENT_TIMESTAMP'],
      factions: [ID, NOVEL, 'name TEXT NOT NULL', 'motto TEXT', 'metadata TEXT', ...TIMES],
      items: [ID, NOVEL, 'name TEXT NOT NULL', 'rarity TEXT', 'metadata TEXT', ...TIMES],
    };
    const fk = ', FOREIGN KEY (novel_id) REFERENCES novels (id) ON DELETE CASCADE';
    await runSql(harness, [
      ...Object.entries(old).map(
        ([table, cols]) => `CREATE TABLE ${table} (${cols.join(', ')}${cols.includes(NOVEL) ? fk : ''})`,
      ),
      "INSERT INTO novels (title, tags) VALUES ('Primera', '[\"a\"]'), ('Segunda', NULL)",
      "INSERT INTO chapters (novel_id, title, content, word_count) VALUES (1, 'Uno', '<p>Hola</p>', 1), (2, 'Dos', '', 0)",
      "INSERT INTO characters (novel_id, name, role) VALUES (1, 'Ana', 'protagonista')",
      "INSERT INTO settings (id, name, alias) VALUES (1, 'Lucía', '@lucia')",
      "INSERT INTO factions (novel_id, name, motto) VALUES (2, 'Gremio', 'Oro')",
      "INSERT INTO items (novel_id, name, rarity) VALUES (1, 'Espada', 'rara')",
    ]);
    const db = await openDb();

    const upgraded: Record<string, string[]> = {
      novels: [...old.novels, 'saga TEXT', "metadata TEXT DEFAULT '{}'", "plotting_data TEXT DEFAULT '{}'", "language TEXT DEFAULT 'es-MX'"],
      chapters: [...old.chapters, "metadata TEXT DEFAULT '{}'", ...FRESH_SCHEMA.chapters.slice(-3)],
      characters: [...old.characters, 'biography TEXT', 'metadata TEXT', LINKED],
      settings: [
        ...old.settings,
        'daily_goal INTEGER DEFAULT 1000',
        'streak INTEGER DEFAULT 0',
        'last_write_date TEXT',
        ...FRESH_SCHEMA.settings.slice(-3),
      ],
      factions: [...old.factions, LINKED, 'parent_id INTEGER', 'parent_type TEXT'],
      items: [...old.items, LINKED, 'parent_id INTEGER', 'parent_type TEXT'],
    };
    for (const [table, expected] of Object.entries({ ...FRESH_SCHEMA, ...upgraded })) {
      expect({ table, columns: await columns(db, table) }).toEqual({ table, columns: expected });
    }
    expect(await db.select('SELECT id, title, tags, saga, metadata, language FROM novels ORDER BY id')).toEqual([
      { id: 1, title: 'Primera', tags: '["a"]', saga: null, metadata: '{}', language: 'es-MX' },
      { id: 2, title: 'Segunda', tags: null, saga: null, metadata: '{}', language: 'es-MX' },
    ]);
    expect(await db.select('SELECT novel_id, title, content, metadata, tension_level FROM chapters ORDER BY id')).toEqual([
      { novel_id: 1, title: 'Uno', content: '<p>Hola</p>', metadata: '{}', tension_level: 1 },
      { novel_id: 2, title: 'Dos', content: '', metadata: '{}', tension_level: 1 },
    ]);
    expect(await db.select('SELECT name, role, biography, secondary_novels FROM characters')).toEqual([
      { name: 'Ana', role: 'protagonista', biography: null, secondary_novels: '[]' },
    ]);
    expect(await db.select('SELECT name, alias, daily_goal, streak, ai_provider FROM settings')).toEqual([
      { name: 'Lucía', alias: '@lucia', daily_goal: 1000, streak: 0, ai_provider: 'openai' },
    ]);
    expect(await db.select('SELECT name, motto, parent_id FROM factions')).toEqual([{ name: 'Gremio', motto: 'Oro', parent_id: null }]);
    expect(await db.select('SELECT name, rarity, parent_type FROM items')).toEqual([{ name: 'Espada', rarity: 'rara', parent_type: null }]);
  });

  it('changes nothing when started a second time', async () => {
    const home = makeTempHome();
    try {
      const snapshot = async (db: Database) => ({
        schema: await db.select("SELECT type, name, sql FROM sqlite_master ORDER BY name"),
        settings: await db.select('SELECT * FROM settings'),
      });
      harnessIn(home);
      const first = await snapshot(await openDb());
      await running.pop()?.close();

      const errors = vi.spyOn(console, 'error');
      harnessIn(home);
      expect(await snapshot(await openDb())).toEqual(first);
      expect(errors).not.toHaveBeenCalled();
    } finally {
      await Promise.all(running.splice(0).map((harness) => harness.close()));
      rmSync(home, { recursive: true, force: true });
    }
  });

  it('opens once for callers that arrive together', async () => {
    const harness = harnessIn();
    const getDb = await freshGetDb();

    const [a, b] = await Promise.all([getDb(), getDb()]);
    const statements = harness.calls.length;
    const c = await getDb();

    expect(a).not.toBeNull();
    expect(b).toBe(a);
    expect(c).toBe(a);
    expect(harness.calls.filter((call) => call.command === 'plugin:sql|load')).toHaveLength(1);
    expect(harness.calls).toHaveLength(statements);
  });

  it('hands a failed schema step to every waiting caller and keeps the loaded database', async () => {
    const harness = harnessIn();
    // An index already holding a table's name makes its CREATE TABLE fail.
    await runSql(harness, ['CREATE TABLE blocker (x)', 'CREATE INDEX locations ON blocker (x)']);
    const getDb = await freshGetDb();
    const loadsBefore = harness.calls.filter((call) => call.command === 'plugin:sql|load').length;

    const attempts = await Promise.allSettled([getDb(), getDb()]);
    expect(attempts.map((attempt) => attempt.status)).toEqual(['rejected', 'rejected']);

    const statements = harness.calls.length;
    const db = await getDb();
    expect(db).not.toBeNull();
    // Handed out as it is: no second load and no second run of the steps.
    expect(harness.calls).toHaveLength(statements);
    expect(harness.calls.filter((call) => call.command === 'plugin:sql|load')).toHaveLength(loadsBefore + 1);
  });

  it('sends an empty value list and rejects a failing statement', async () => {
    const harness = harnessIn();
    const db = await openDb();

    await db.select('SELECT 1');
    expect(harness.calls.at(-1)?.args).toMatchObject({ values: [] });
    await expect(db.execute('INSERT INTO missing_table VALUES (1)')).rejects.toThrow(/missing_table/);
    await expect(db.execute('SELECT $1', [Number.NaN])).rejects.toThrow(TypeError);
  });

  it('deletes a chapter with its snapshots and a novel with everything in it', async () => {
    harnessIn();
    const db = await openDb();
    const { lastInsertId: novel } = await db.execute("INSERT INTO novels (title) VALUES ('Borrable')");
    const { lastInsertId: other } = await db.execute("INSERT INTO novels (title) VALUES ('Otra')");
    const chapter = async (novelId: number) =>
      (await db.execute("INSERT INTO chapters (novel_id, title) VALUES ($1, 'c')", [novelId])).lastInsertId;
    const [first, second, kept] = [await chapter(novel), await chapter(novel), await chapter(other)];
    for (const id of [first, second, kept]) {
      await db.execute("INSERT INTO chapter_snapshots (chapter_id, content) VALUES ($1, 'v')", [id]);
    }
    const owned = [
      "INSERT INTO characters (novel_id, name) VALUES ($1, 'n')",
      "INSERT INTO locations (novel_id, name) VALUES ($1, 'n')",
      "INSERT INTO items (novel_id, name) VALUES ($1, 'n')",
      "INSERT INTO factions (novel_id, name) VALUES ($1, 'n')",
      "INSERT INTO magic_systems (novel_id, name) VALUES ($1, 'n')",
      "INSERT INTO cultures (novel_id, name) VALUES ($1, 'n')",
      "INSERT INTO timeline_events (novel_id, title) VALUES ($1, 'n')",
      "INSERT INTO bestiary_flora (novel_id, name) VALUES ($1, 'n')",
      "INSERT INTO notes (novel_id, title) VALUES ($1, 'n')",
      "INSERT INTO timelines (novel_id, title) VALUES ($1, 'n')",
      "INSERT INTO plot_edges (id, novel_id) VALUES ('e' || $1, $1)",
      "INSERT INTO lexicon (novel_id, word) VALUES ($1, 'n')",
    ];
    for (const statement of owned) {
      await db.execute(statement, [novel]);
      await db.execute(statement, [other]);
    }
    const count = async (table: string) =>
      (await db.select<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table} WHERE novel_id = $1`, [novel]))[0].n;

    await db.execute('DELETE FROM chapters WHERE id = $1', [first]);
    expect(await db.select('SELECT chapter_id FROM chapter_snapshots ORDER BY chapter_id')).toEqual([
      { chapter_id: second },
      { chapter_id: kept },
    ]);

    await db.execute('DELETE FROM novels WHERE id = $1', [novel]);
    const tables = ['chapters', ...owned.map((statement) => statement.split(' ')[2])];
    for (const table of tables) expect({ table, rows: await count(table) }).toEqual({ table, rows: 0 });
    expect(await db.select('SELECT chapter_id FROM chapter_snapshots')).toEqual([{ chapter_id: kept }]);
    for (const table of tables) {
      const [{ n }] = await db.select<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table}`);
      expect({ table, rows: n }).toEqual({ table, rows: 1 });
    }
  });
});

describe('database without the host', () => {
  it('is nothing', async () => {
    expect(await (await freshGetDb())()).toBeNull();
  });
});
