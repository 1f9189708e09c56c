import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { loadCast } from '../../characters/characterData';
import { getDb, type Database } from '../../store/db';
import { harnessAvailable, startHarness, type HostHarness } from '../../test/hostHarness';
import {
  createQuickCharacter,
  homeNovelTitle,
  linkCharacterToNovel,
  loadOtherCharacters,
  loadWorkspaceNovel,
  withLinkedNovel,
} from './workspaceData';

describe('linking a character to a novel', () => {
  it.each<[unknown, number, unknown[]]>([
    ['[]', 4, [4]],
    [null, 4, [4]],
    ['[2]', 4, [2, 4]],
    ['[4]', 4, [4]],
    ['["4"]', 4, ['4']],
    ['not json', 4, [4]],
    [[1], 4, [1, 4]],
  ])('%j with novel %i gives %j', (stored, novelId, expected) => {
    expect(withLinkedNovel(stored, novelId)).toEqual(expected);
  });

  it.each([
    [{ novel_id: 2 }, 'Segunda'],
    [{ novel_id: 9 }, 'Desconocido'],
  ])('names the home novel of %j as %s', (character, title) => {
    expect(homeNovelTitle(character, [{ id: 2, title: 'Segunda' }])).toBe(title);
  });
});

describe.skipIf(!harnessAvailable)('workspace reads in the database', () => {
  let harness: HostHarness;
  let db: Database;
  let novelId: number;
  let otherId: number;

  beforeAll(async () => {
    harness = startHarness();
    harness.install();
    db = (await getDb()) as Database;
  });
  afterAll(() => harness.close());
  beforeEach(async () => {
    ({ lastInsertId: novelId } = await db.execute(
      `INSERT INTO novels (title, categories, tags) VALUES ('Novela', '["Fantasía"]', 'broken')`,
    ));
    ({ lastInsertId: otherId } = await db.execute("INSERT INTO novels (title) VALUES ('Otra')"));
  });

  it('reads the novel with its lists parsed and the default language', async () => {
    expect(await loadWorkspaceNovel(novelId)).toMatchObject({
      title: 'Novela',
      categories: ['Fantasía'],
      tags: [],
      language: 'es-MX',
    });
    expect(await loadWorkspaceNovel(novelId + 1000)).toBeNull();
  });

  it('moves a linked character from the saga library to the cast at once', async () => {
    await createQuickCharacter(otherId, { name: 'Elara', role: 'Protagonista', description: '' });
    const [elara] = await loadOtherCharacters(novelId);
    expect(elara.name).toBe('Elara');
    expect(await loadCast([novelId])).toEqual([]);
    await linkCharacterToNovel(elara, novelId);
    expect((await loadCast([novelId])).map((character) => character.name)).toEqual(['Elara']);
    expect(await loadOtherCharacters(novelId)).toEqual([]);
  });
});
