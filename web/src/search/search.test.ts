import { spawnSync } from 'node:child_process';
import { rmSync } from 'node:fs';
import path from 'node:path';
import { afterEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import { harnessAvailable, makeTempHome, startHarness, type HostHarness } from '../test/hostHarness';
import type { Database } from '../store/db';
import { MATCH_END, MATCH_START, matchQuery, plainSnippet } from './search';
import { findTextMatches, searchWords } from './textMatches';

// Each library runs in its own harness and temporary home; the modules are
// imported afresh for each start, like a new start of the application.

type SearchModule = typeof import('./search');

const running: HostHarness[] = [];
afterEach(async () => {
  while (running.length > 0) await running.pop()?.close();
});

/** Starts the application on `home`; `before` runs statements on the database before the store opens it. */
async function start(home?: string, before: readonly string[] = []): Promise<{ db: Database; search: SearchModule }> {
  const harness = startHarness(home);
  running.push(harness);
  harness.install();
  if (before.length > 0) {
    const db = await harness.invoke('plugin:sql|load', { db: 'sqlite:quillmere.db' });
    for (const query of before) await harness.invoke('plugin:sql|execute', { db, query, values: [] });
  }
  vi.resetModules();
  const db = await (await import('../store/db')).getDb();
  if (!db) throw new Error('expected the host database');
  return { db, search: await import('./search') };
}

async function stop(): Promise<void> {
  await running.pop()?.close();
}

async function seed(db: Database): Promise<void> {
  await db.execute("INSERT INTO novels (id, title) VALUES (1, 'El faro'), (2, 'La torre')");
  await db.execute(
    "INSERT INTO chapters (id, novel_id, title, content, summary) VALUES (1, 1, 'Capítulo 1', '<p>La <strong>canción</strong> del río</p>', 'Llega Ana'), (2, 2, 'Inicio', '<p>Nada aquí</p>', NULL)",
  );
  await db.execute("INSERT INTO characters (novel_id, name, biography) VALUES (2, 'Ánxel', 'Farero de la canción')");
  await db.execute("INSERT INTO notes (novel_id, title, content) VALUES (1, 'Idea', 'Un río que canta')");
  await db.execute("INSERT INTO lexicon (novel_id, word) VALUES (1, 'Eldrath')");
  await db.execute("INSERT INTO bestiary_flora (novel_id, name, habitat) VALUES (2, 'Musgo', 'orillas del río')");
}

const found = async (search: SearchModule, typed: string) =>
  (await search.searchLibrary(typed)).map((hit) => `${hit.kind}:${hit.id}`).sort();

describe('search terms', () => {
  it.each([
    ['cancion', '"cancion"*'],
    ['  el "río" OR xe* ', '"el" "río" "OR" "xe"*'],
    ['el r', '"el" "r"'],
    ['¿?', null],
  ])('reads %j as %j', (typed, query) => {
    expect(matchQuery(typed)).toBe(query);
  });

  it('finds in the editor the words the index found: whole words by prefix, accents and case ignored', () => {
    const text = 'La Canción, «canciones» y encanto';
    expect(findTextMatches(text, searchWords('CANCIÓN')).map(({ from, to }) => text.slice(from, to))).toEqual([
      'Canción',
      'canciones',
    ]);
  });

  it('turns a snippet into plain text, a cut tag at either end included', () => {
    expect(plainSnippet(`ong>la ${MATCH_START}canción${MATCH_END}</strong> del r&amp;o</p><p cla`)).toBe(
      `la ${MATCH_START}canción${MATCH_END} del r&o`,
    );
  });
});

describe.skipIf(!harnessAvailable)('library search (host harness)', () => {
  it('finds every kind of text, without accents and by prefix, and follows every write', async () => {
    const { db, search } = await start();
    await seed(db);
    expect(await found(search, 'cancion')).toEqual(['chapter:1', 'character:1']);
    expect(await found(search, 'ri')).toEqual(['bestiary:1', 'chapter:1', 'note:1']);
    expect(await found(search, 'eldr')).toEqual(['lexicon:1']);
    expect(await found(search, 'ana')).toEqual(['chapter:1']);
    // Markup is not text.
    expect(await found(search, 'strong')).toEqual([]);
    const [hit] = await search.searchLibrary('canción río');
    expect(hit).toMatchObject({ kind: 'chapter', id: 1, novelId: 1, title: 'Capítulo 1' });
    expect(hit?.snippet).toBe(`La ${MATCH_START}canción${MATCH_END} del ${MATCH_START}río${MATCH_END} Llega Ana`);

    await db.execute("UPDATE chapters SET content = '<p>Silencio</p>' WHERE id = 1");
    await db.execute('DELETE FROM characters');
    expect(await found(search, 'cancion')).toEqual([]);
    expect(await found(search, 'silencio')).toEqual(['chapter:1']);
    await db.execute('DELETE FROM novels WHERE id = 1');
    expect(await found(search, 'silencio')).toEqual([]);

    const groups = await search.groupHits(await search.searchLibrary('rio'));
    expect(groups.map((group) => [group.novelTitle, group.kind])).toEqual([['La torre', 'bestiary']]);
  });

  it('builds the index for a library that has none, and again when it is damaged', async () => {
    const home = makeTempHome();
    onTestFinished(() => rmSync(home, { recursive: true, force: true }));
    let { db, search } = await start(home);
    await seed(db);
    // A library from before the index: no index, no triggers.
    const triggers = await db.select<{ name: string }>("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'search_index_%'");
    expect(triggers).toHaveLength(33);
    for (const { name } of triggers) await db.execute(`DROP TRIGGER ${name}`);
    await db.execute('DROP TABLE search_index');
    await db.execute('PRAGMA user_version = 14');
    await stop();

    ({ db, search } = await start(home));
    expect(await found(search, 'cancion')).toEqual(['chapter:1', 'character:1']);
    await stop();

    // Scribble over the index's own pages from outside, as a disk fault would.
    const file = path.join(home, '.config', 'com.quillmere.app', 'quillmere.db');
    const damage = spawnSync('sqlite3', [file, "DELETE FROM search_index_data WHERE id > 10"]);
    expect(damage.status).toBe(0);
    ({ db, search } = await start(home));
    expect(await found(search, 'cancion')).toEqual(['chapter:1', 'character:1']);
    await db.execute("INSERT INTO notes (novel_id, title) VALUES (1, 'Otra canción')");
    expect(await found(search, 'cancion')).toEqual(['chapter:1', 'character:1', 'note:2']);
  });
  it('builds the index for an old library whose tables lack later columns, and follows its writes', async () => {
    const { db, search } = await start(undefined, [
      'CREATE TABLE novels (id INTEGER PRIMARY KEY, title TEXT NOT NULL)',
      'CREATE TABLE chapters (id INTEGER PRIMARY KEY, novel_id INTEGER, title TEXT, content TEXT, order_index INTEGER, word_count INTEGER DEFAULT 0)',
      'CREATE TABLE factions (id INTEGER PRIMARY KEY, novel_id INTEGER, name TEXT NOT NULL, motto TEXT)',
      'CREATE TABLE notes (id INTEGER PRIMARY KEY, title TEXT)',
      "INSERT INTO novels (id, title) VALUES (1, 'El faro')",
      "INSERT INTO chapters (id, novel_id, title, content) VALUES (1, 1, 'Uno', '<p>La canción del río</p>')",
      "INSERT INTO factions (novel_id, name, motto) VALUES (1, 'Gremio', 'Cantar es vencer')",
      "INSERT INTO notes (title) VALUES ('Cantares')",
    ]);
    expect(await found(search, 'cancion')).toEqual(['chapter:1']);
    expect(await found(search, 'canta')).toEqual(['faction:1', 'note:1']);
    await db.execute("UPDATE chapters SET content = '<p>Silencio</p>' WHERE id = 1");
    await db.execute("UPDATE notes SET title = 'Silencios'");
    expect(await found(search, 'silencio')).toEqual(['chapter:1', 'note:1']);
  });
});

describe.skipIf(!harnessAvailable)('replace across a novel (host harness)', () => {
  const options = { wholeWord: true, matchCase: false };

  it('replaces the chosen occurrences only, keeps a snapshot of each chapter changed and counts its words again', async () => {
    const { db } = await start();
    const replace = await import('./replace');
    await seed(db);
    await db.execute("INSERT INTO chapters (id, novel_id, title, content, word_count) VALUES (3, 1, 'Dos', '<p>Río arriba, el río; riolita.</p>', 4)");
    const found = await replace.findOccurrences(1, 'río', options);
    expect(found.map((o) => [o.chapterId, o.match, o.before])).toEqual([
      [1, 'río', ' del '],
      [3, 'Río', ''],
      [3, 'río', 'Río arriba, el '],
    ]);
    expect(await replace.replaceOccurrences(1, 'río', 'mar de fondo', options, [found[0]!, found[2]!])).toBe(2);

    const rows = await db.select('SELECT id, content, word_count FROM chapters WHERE novel_id = 1 ORDER BY id');
    expect(rows).toEqual([
      { id: 1, content: '<p>La <strong>canción</strong> del mar de fondo</p>', word_count: 6 },
      { id: 3, content: '<p>Río arriba, el mar de fondo; riolita.</p>', word_count: 7 },
    ]);
    expect(await db.select('SELECT chapter_id, content, note FROM chapter_snapshots ORDER BY chapter_id')).toEqual([
      { chapter_id: 1, content: '<p>La <strong>canción</strong> del río</p>', note: replace.replacementNote('río', 'mar de fondo') },
      { chapter_id: 3, content: '<p>Río arriba, el río; riolita.</p>', note: replace.replacementNote('río', 'mar de fondo') },
    ]);
  });

  it('changes nothing when a chapter was saved after the occurrences were listed', async () => {
    const { db } = await start();
    const replace = await import('./replace');
    await seed(db);
    await db.execute("INSERT INTO chapters (id, novel_id, title, content) VALUES (3, 1, 'Dos', '<p>el río</p>')");
    const found = await replace.findOccurrences(1, 'río', options);
    await db.execute("UPDATE chapters SET content = '<p>el río nuevo</p>', revision = 99 WHERE id = 3");
    await expect(replace.replaceOccurrences(1, 'río', 'mar', options, found)).rejects.toThrow(/malformed JSON/);
    expect(await db.select('SELECT content FROM chapters WHERE novel_id = 1 ORDER BY id')).toEqual([
      { content: '<p>La <strong>canción</strong> del río</p>' },
      { content: '<p>el río nuevo</p>' },
    ]);
    expect(await db.select('SELECT COUNT(*) AS n FROM chapter_snapshots')).toEqual([{ n: 0 }]);
  });
});
