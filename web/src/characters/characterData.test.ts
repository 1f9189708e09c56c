import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Database } from '../store/db';
import { mockStorage } from '../store/mockStorage';
import { harnessAvailable, startHarness, installAndOpenDb, type HostHarness } from '../test/hostHarness';
import {
  castQuery,
  completePageRow,
  deleteCharacter,
  loadCast,
  loadCharacterPage,
  newPageDraft,
  saveCharacter,
} from './characterData';
import type { CharacterRow } from './types';

describe('the cast query', () => {
  it('writes one placeholder list twice for the ids', () => {
    expect(castQuery(2)).toBe(
      'SELECT * FROM characters WHERE novel_id IN ($1, $2) OR EXISTS (SELECT 1 FROM json_each(secondary_novels) WHERE value IN ($1, $2)) ORDER BY name ASC',
    );
  });
});

describe('the character page rule before storing', () => {
  const novels = [
    { id: 1, title: 'A' },
    { id: 2, title: 'B' },
  ];
  it.each<[string, CharacterRow, string, CharacterRow | null]>([
    ['takes the chosen novel for a row without one', { name: 'X' }, '2', { name: 'X', novel_id: 2, description: '', image: '' }],
    ['keeps the row’s own novel', { name: 'X', novel_id: 1, image: 'p' }, '2', { name: 'X', novel_id: 1, description: '', image: 'p' }],
    ['refuses a row without any novel', { name: 'X' }, '', null],
    ['refuses a row without a name', { name: '', novel_id: 1 }, '', null],
  ])('%s', (_, row, selected, expected) => {
    expect(completePageRow(row, selected, novels)).toEqual(expected);
  });

  it.each([
    ['', [], null],
    ['', [{ id: 5, title: 'A' }, { id: 6, title: 'B' }], 5],
    ['6', [{ id: 5, title: 'A' }, { id: 6, title: 'B' }], 6],
  ])('gives a new character of filter %j the home novel %j', (selected, list, expected) => {
    expect(newPageDraft(selected, list).novel_id).toBe(expected);
  });
});

/**
 * Deletes a novel the way versions without foreign keys did: on a connection
 * of its own (the SQL service keeps them switched on), leaving its rows behind.
 */
function deleteNovelWithoutCascade(home: string, id: number): void {
  const file = path.join(home, '.config', 'com.quillmere.app', 'quillmere.db');
  const script = [
    'import sqlite3, sys',
    'db = sqlite3.connect(sys.argv[1])',
    'db.execute("DELETE FROM novels WHERE id = ?", (int(sys.argv[2]),))',
    'db.commit()',
  ].join('\n');
  const run = spawnSync('python3', ['-c', script, file, String(id)], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`python3 could not delete the novel: ${run.stderr}`);
}

describe.skipIf(!harnessAvailable)('characters in the database', () => {
  let harness: HostHarness;
  let db: Database;

  beforeAll(async () => {
    harness = startHarness();
    db = await installAndOpenDb(harness);
  });
  afterAll(() => harness.close());

  beforeEach(async () => {
    await db.execute('DELETE FROM characters');
    await db.execute('DELETE FROM novels');
  });

  const addNovel = async (title: string): Promise<number> =>
    (await db.execute('INSERT INTO novels (title) VALUES ($1)', [title])).lastInsertId;

  const rowOf = async (id: number): Promise<CharacterRow> => {
    const [row] = await db.select<CharacterRow>('SELECT * FROM characters WHERE id = $1', [id]);
    if (!row) throw new Error(`no character ${id}`);
    return row;
  };

  const idOf = async (name: string): Promise<number> => {
    const [row] = await db.select<{ id: number }>('SELECT id FROM characters WHERE name = $1', [name]);
    if (!row) throw new Error(`no character ${name}`);
    return row.id;
  };

  it('inserts a new character with the defaults for missing values', async () => {
    const novel = await addNovel('Norte');
    await saveCharacter({ name: 'Aria' }, novel);
    const row = await rowOf(await idOf('Aria'));
    expect(row).toMatchObject({
      novel_id: novel,
      role: 'Secundario',
      description: '',
      image: '',
      biography: '',
      metadata: '{}',
      secondary_novels: '[]',
    });
  });

  it('updates every column it owns and never moves updated_at', async () => {
    const [home, other] = [await addNovel('Norte'), await addNovel('Sur')];
    await saveCharacter({ name: 'Aria', role: 'Villano' }, home);
    const id = await idOf('Aria');
    await db.execute("UPDATE characters SET updated_at = '2001-02-03 04:05:06' WHERE id = $1", [id]);
    const edited: CharacterRow = {
      ...(await rowOf(id)),
      novel_id: other,
      name: 'Aria Vex',
      role: 'Protagonista',
      image: '/p.jpg',
      biography: 'Nació.',
      metadata: '{"tags":["a"]}',
      secondary_novels: `[${home}]`,
    };
    await saveCharacter(edited);
    expect(await rowOf(id)).toMatchObject({
      novel_id: other,
      name: 'Aria Vex',
      role: 'Protagonista',
      image: '/p.jpg',
      biography: 'Nació.',
      metadata: '{"tags":["a"]}',
      secondary_novels: `[${home}]`,
      updated_at: '2001-02-03 04:05:06',
    });
  });

  it('lists a panel’s characters by name, with those linked from other novels', async () => {
    const [saga1, saga2, elsewhere] = [await addNovel('Uno'), await addNovel('Dos'), await addNovel('Otra')];
    await saveCharacter({ name: 'Zed' }, saga1);
    await saveCharacter({ name: 'Bea', secondary_novels: `[${saga2}]` }, elsewhere);
    await saveCharacter({ name: 'Ana' }, saga2);
    await saveCharacter({ name: 'Nadie' }, elsewhere);
    const names = (await loadCast([saga1, saga2])).map((row) => row.name);
    expect(names).toEqual(['Ana', 'Bea', 'Zed']);
  });

  it('shows a character whose home novel is gone in a panel it is linked to, but not on the page', async () => {
    const [kept, gone] = [await addNovel('Queda'), await addNovel('Se va')];
    // Rows from before the cascade existed can name a novel that no longer is.
    await saveCharacter({ name: 'Huérfana', secondary_novels: `[${kept}]` }, gone);
    deleteNovelWithoutCascade(harness.home, gone);
    await saveCharacter({ name: 'Local' }, kept);
    expect((await loadCast([kept])).map((row) => row.name)).toEqual(['Huérfana', 'Local']);
    const page = await loadCharacterPage();
    expect(page.characters.map((row) => [row.name, row.novel_title])).toEqual([['Local', 'Queda']]);
  });

  it('loads the page: novels by title, characters newest first with their novel title, the picker rows', async () => {
    const [b, a] = [await addNovel('Beta'), await addNovel('Alfa')];
    await saveCharacter({ name: 'Viejo' }, b);
    await saveCharacter({ name: 'Nuevo' }, a);
    await db.execute("UPDATE characters SET updated_at = '2000-01-01 00:00:00' WHERE name = 'Viejo'");
    await db.execute('INSERT INTO factions (novel_id, name) VALUES ($1, $2)', [a, 'Gremio']);
    const page = await loadCharacterPage();
    expect(page.novels.map((novel) => novel.title)).toEqual(['Alfa', 'Beta']);
    expect(page.characters.map((row) => [row.name, row.novel_title])).toEqual([
      ['Nuevo', 'Alfa'],
      ['Viejo', 'Beta'],
    ]);
    expect(page.allFactions.map((row) => row.name)).toEqual(['Gremio']);
  });

  it('deletes a character', async () => {
    const novel = await addNovel('Norte');
    await saveCharacter({ name: 'Aria' }, novel);
    await deleteCharacter(await idOf('Aria'));
    expect(await db.select('SELECT * FROM characters')).toEqual([]);
  });
});

describe('characters in the fallback store', () => {
  beforeEach(() => localStorage.clear());

  it('saves, lists by membership and deletes without the host', async () => {
    mockStorage.saveNovel({ id: 1, title: 'Uno' });
    mockStorage.saveNovel({ id: 2, title: 'Dos' });
    await saveCharacter({ name: 'Zed', novel_title: 'stale' }, 1);
    await saveCharacter({ name: 'Ana', secondary_novels: '[1]' }, 2);
    expect((await loadCast([1])).map((row) => row.name)).toEqual(['Ana', 'Zed']);

    const page = await loadCharacterPage();
    expect(page.novels.map((novel) => novel.title)).toEqual(['Dos', 'Uno']);
    const zed = page.characters.find((row) => row.name === 'Zed');
    expect(zed).toMatchObject({ role: 'Secundario', novel_title: 'Uno', metadata: '{}', secondary_novels: '[]' });

    await saveCharacter({ ...zed, name: 'Zed II' });
    await deleteCharacter(page.characters.find((row) => row.name === 'Ana')?.id ?? -1);
    expect((await loadCharacterPage()).characters.map((row) => row.name)).toEqual(['Zed II']);
  });
});
