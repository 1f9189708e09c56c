import { afterEach, describe, expect, it, vi } from 'vitest';
import { harnessAvailable, makeTempHome, startHarness, type HarnessOptions, type HostHarness } from '../test/hostHarness';
import type { Database, DatabaseStartupError } from './db';
import { SCHEMA_VERSION } from './schema';
import { createHash } from 'node:crypto';
import {
  chmodSync,
  chownSync,
  closeSync,
  mkdirSync,
  openSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  writeFileSync,
  writeSync,
} from 'node:fs';
import path from 'node:path';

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
    'revision INTEGER NOT NULL DEFAULT 0',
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

// The search index's tables are derived data, tested with the search.
async function tableNames(db: Database): Promise<string[]> {
  const rows = await db.select<{ name: string }>(
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name NOT LIKE 'search\\_%' ESCAPE '\\' ORDER BY name",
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

const databaseFile = (home: string) => path.join(home, '.config', 'com.quillmere.app', 'quillmere.db');

/** The database file's bytes as a hash (or a folder's entries), to show that nothing was written. */
function fingerprint(file: string): string {
  if (statSync(file).isDirectory()) return `folder: ${readdirSync(file).join(', ')}`;
  return createHash('sha256').update(readFileSync(file)).digest('hex');
}

async function openDb(): Promise<Database> {
  const db = await (await freshGetDb())();
  if (!db) throw new Error('expected a database');
  return db;
}

const running: HostHarness[] = [];
function harnessIn(home?: string | HarnessOptions): HostHarness {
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
      chapters: [...old.chapters, "metadata TEXT DEFAULT '{}'", ...FRESH_SCHEMA.chapters.slice(-4)],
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
      const firstDb = await openDb();
      const first = await snapshot(firstDb);
      expect(await firstDb.select('PRAGMA user_version')).toEqual([{ user_version: SCHEMA_VERSION }]);
      await running.pop()?.close();
      const bytes = fingerprint(databaseFile(home));

      const errors = vi.spyOn(console, 'error');
      harnessIn(home);
      expect(await snapshot(await openDb())).toEqual(first);
      expect(errors).not.toHaveBeenCalled();
      // Every step found its work done, so the file was not written at all.
      expect(fingerprint(databaseFile(home))).toBe(bytes);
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

  it('runs a batch whole or not at all, naming the failing statement', async () => {
    harnessIn();
    const db = await openDb();
    const insert = (title: string) => ({ query: 'INSERT INTO novels (title) VALUES ($1)', values: [title] });

    const results = await db.batch([insert('Uno'), { query: "UPDATE novels SET saga = 'S'" }]);
    expect(results).toEqual([
      { rowsAffected: 1, lastInsertId: 1 },
      { rowsAffected: 1, lastInsertId: 1 },
    ]);
    await expect(db.batch([insert('Dos'), insert('Tres'), { query: 'INSERT INTO novels (title) VALUES (NULL)' }])).rejects.toThrow(
      'statement 2 failed: NOT NULL constraint failed: novels.title',
    );
    expect(await db.select('SELECT title, saga FROM novels')).toEqual([{ title: 'Uno', saga: 'S' }]);
  });

  it('keeps integers beyond 2^53 exact: they arrive as text and bind as text', async () => {
    harnessIn();
    const db = await openDb();
    await db.execute("INSERT INTO novels (id, title) VALUES (9007199254740993, 'Lejana')");
    const [{ id }] = await db.select<{ id: number | string }>('SELECT id FROM novels');
    expect(id).toBe('9007199254740993');
    expect((await db.execute("UPDATE novels SET title = 'Hallada' WHERE id = $1", [id])).rowsAffected).toBe(1);
    // The number the page would hold is a neighbour of the id: refused, not rounded.
    await expect(db.execute('DELETE FROM novels WHERE id = $1', [Number(id)])).rejects.toThrow(TypeError);
    expect(await db.select('SELECT title FROM novels')).toEqual([{ title: 'Hallada' }]);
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

// Faults of the file itself. Tests run as root in the build containers, and
// root writes to a read-only file anyway, so there the harness runs as the
// unprivileged user "nobody" on a home it owns, for which the file mode holds.
const runsAsRoot = process.getuid?.() === 0;
const NOBODY = { uid: 65534, gid: 65534 };

function chownTree(target: string, { uid, gid }: typeof NOBODY): void {
  chownSync(target, uid, gid);
  if (statSync(target).isDirectory()) for (const entry of readdirSync(target)) chownTree(path.join(target, entry), NOBODY);
}

interface FaultCase {
  name: string;
  kind: DatabaseStartupError['kind'];
  /** Turns a home holding an up-to-date database (or none) into the faulty one. */
  spoil(home: string, harness: () => HostHarness): Promise<void> | void;
  /** Whether the database is first created by a start of the application. */
  created: boolean;
  /** The user the harness runs as. */
  user?: HarnessOptions['user'];
}

const FAULTS: FaultCase[] = [
  {
    name: 'a file that is not a database',
    kind: 'damaged',
    created: false,
    spoil: (home) => {
      mkdirSync(path.dirname(databaseFile(home)), { recursive: true });
      writeFileSync(databaseFile(home), 'Esto no es una base de datos. '.repeat(200));
    },
  },
  {
    name: 'a database whose tables are overwritten',
    kind: 'damaged',
    created: true,
    spoil: (home) => {
      // The header page survives, every page after it is noise.
      const size = statSync(databaseFile(home)).size;
      const fd = openSync(databaseFile(home), 'r+');
      writeSync(fd, Buffer.alloc(size - 4096, 0xa5), 0, size - 4096, 4096);
      closeSync(fd);
    },
  },
  {
    name: 'a database written by a newer version',
    kind: 'newer',
    created: true,
    spoil: async (_home, harness) => {
      const h = harness();
      await runSql(h, ['PRAGMA user_version = 99', 'CREATE TABLE star_maps (id INTEGER PRIMARY KEY, chart TEXT NOT NULL)']);
      await h.close();
    },
  },
  {
    name: 'a read-only file',
    kind: 'readonly',
    created: true,
    spoil: (home) => {
      chmodSync(databaseFile(home), 0o444);
      if (runsAsRoot) chownTree(home, NOBODY);
    },
    user: runsAsRoot ? NOBODY : undefined,
  },
  {
    name: 'a folder where the file should be',
    kind: 'unreadable',
    created: false,
    spoil: (home) => {
      mkdirSync(databaseFile(home), { recursive: true });
    },
  },
];

describe.skipIf(!harnessAvailable)('database that cannot be used (host harness)', () => {
  const homes: string[] = [];
  afterEach(async () => {
    vi.restoreAllMocks();
    await Promise.all(running.splice(0).map((harness) => harness.close()));
    for (const home of homes.splice(0)) rmSync(home, { recursive: true, force: true });
  });

  it.each(FAULTS)('stops at $name, tells why and where, and leaves it untouched', async (fault) => {
    const home = makeTempHome();
    homes.push(home);
    if (fault.created) {
      harnessIn(home);
      await openDb();
      await running.pop()?.close();
    }
    await fault.spoil(home, () => startHarness(home));
    const before = fingerprint(databaseFile(home));
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);

    harnessIn({ home, user: fault.user });
    const getDb = await freshGetDb();
    const { DatabaseStartupError } = await import('./db');
    const failure = await getDb().catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(DatabaseStartupError);
    expect(failure).toMatchObject({ kind: fault.kind, file: databaseFile(home) });
    // Later callers get the same answer.
    await expect(getDb()).rejects.toMatchObject({ kind: fault.kind });
    expect(errors).not.toHaveBeenCalled();

    await running.pop()?.close();
    expect(fingerprint(databaseFile(home))).toBe(before);
  });
});

describe('database without the host', () => {
  it('is nothing', async () => {
    expect(await (await freshGetDb())()).toBeNull();
  });
});
