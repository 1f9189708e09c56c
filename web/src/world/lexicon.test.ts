import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { getDb, type Database } from '../store/db';
import { harnessAvailable, startHarness, type HostHarness } from '../test/hostHarness';
import { addLexiconWord, deleteLexiconEntry, lexiconAddedMessage, loadLexicon } from './lexicon';

const words = async (novelId: number | string) => (await loadLexicon(novelId)).map((entry) => entry.word);

it('announces an added word between straight quotation marks', () => {
  expect(lexiconAddedMessage('Dragón')).toBe('"Dragón" agregada al lexicón');
});

describe.skipIf(!harnessAvailable)('the lexicon in the database', () => {
  let harness: HostHarness;
  let db: Database;
  let novelId: number;

  beforeAll(async () => {
    harness = startHarness();
    harness.install();
    db = (await getDb()) as Database;
  });
  afterAll(() => harness.close());
  beforeEach(async () => {
    ({ lastInsertId: novelId } = await db.execute("INSERT INTO novels (title) VALUES ('N')"));
  });

  it('adds trimmed words once each, exact text deciding, in stored order, as fantasy', async () => {
    for (const word of ['  Dragón ', 'Dragón', 'dragón', 'Zarek', '   ']) await addLexiconWord(String(novelId), word);
    expect(await words(novelId)).toEqual(['Dragón', 'dragón', 'Zarek']);
    expect((await loadLexicon(novelId)).every((entry) => entry.type === 'fantasy')).toBe(true);
    const [row] = await db.select<{ novel_id: unknown }>('SELECT novel_id FROM lexicon WHERE novel_id = $1', [novelId]);
    expect(row.novel_id).toBe(novelId);
  });

  it('keeps novels apart and deletes by id', async () => {
    const { lastInsertId: other } = await db.execute("INSERT INTO novels (title) VALUES ('Otra')");
    await addLexiconWord(novelId, 'Zarek');
    await addLexiconWord(other, 'Zarek');
    const [entry] = await loadLexicon(novelId);
    await deleteLexiconEntry(novelId, entry.id);
    expect(await words(novelId)).toEqual([]);
    expect(await words(other)).toEqual(['Zarek']);
  });

  it('goes with its novel', async () => {
    await addLexiconWord(novelId, 'Zarek');
    await db.execute('DELETE FROM novels WHERE id = $1', [novelId]);
    expect(await words(novelId)).toEqual([]);
  });
});

describe('the lexicon in the fallback store', () => {
  beforeEach(() => localStorage.clear());

  it('ignores a word already there in any letter case, and deletes by id', async () => {
    for (const word of ['Dragón', 'dragón', ' Zarek ']) await addLexiconWord(4, word);
    expect(await words(4)).toEqual(['Dragón', 'Zarek']);
    const [entry] = await loadLexicon(4);
    await deleteLexiconEntry(4, entry.id);
    expect(await words(4)).toEqual(['Zarek']);
  });
});
