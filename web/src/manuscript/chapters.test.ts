import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Database } from '../store/db';
import { harnessAvailable, startHarness, installAndOpenDb, type HostHarness } from '../test/hostHarness';
import { dayKey, yesterdayKey } from './goals/streak';
import { createSnapshot, deleteSnapshot, loadSnapshots, snapshotNote } from './snapshots';
import {
  archiveToggle,
  createChapter,
  deleteChapter,
  loadChapters,
  loadNotebook,
  nextOrderIndex,
  numberedChapterTitle,
  scratchpadOf,
  setChapterStatus,
  storeChapterFields,
  storeChapterText,
  storeNotebook,
  type ChapterField,
  type ChapterFieldChanges,
} from './chapters';

describe('chapter rules', () => {
  it.each([
    [0, 1, 'Capítulo 1'],
    [3, 4, 'Capítulo 4'],
  ])('with %i chapters listed the next is index %i, %s', (listed, index, title) => {
    expect(nextOrderIndex(listed)).toBe(index);
    expect(numberedChapterTitle(listed)).toBe(title);
  });

  it.each([
    ['draft', 'archived'],
    ['published', 'archived'],
    [null, 'archived'],
    ['archived', 'draft'],
  ] as const)('archiving toggles %s to %s', (status, next) => {
    expect(archiveToggle(status)).toBe(next);
  });
});

describe.skipIf(!harnessAvailable)('chapters in the database', () => {
  let harness: HostHarness;
  let db: Database;
  let novelId: number;

  beforeAll(async () => {
    harness = startHarness();
    db = await installAndOpenDb(harness);
  });
  afterAll(() => harness.close());

  beforeEach(async () => {
    ({ lastInsertId: novelId } = await db.execute("INSERT INTO novels (title) VALUES ('Novela')"));
  });

  const row = async (id: unknown) =>
    (await db.select<Record<string, unknown>>('SELECT * FROM chapters WHERE id = $1', [id]))[0];
  const ageChapter = (id: unknown) => db.execute("UPDATE chapters SET updated_at = '2000-01-01 00:00:00' WHERE id = $1", [id]);

  it('creates an empty draft at the index after the listed chapters', async () => {
    const chapter = await createChapter(novelId, 'Prólogo', 0);
    expect(chapter).toMatchObject({
      novel_id: novelId,
      title: 'Prólogo',
      content: '',
      summary: '',
      characters: [],
      metadata: {},
      order_index: 1,
      status: 'draft',
      word_count: 0,
    });
  });

  it('gives a new chapter the count of listed chapters plus one, even when that index is taken', async () => {
    for (const index of [0, 1, 2]) await createChapter(novelId, numberedChapterTitle(index), index);
    const [, second] = await loadChapters(novelId);
    await deleteChapter(second);
    const listed = await loadChapters(novelId);
    await createChapter(novelId, numberedChapterTitle(listed.length), listed.length);
    expect((await loadChapters(novelId)).map((chapter) => [chapter.title, chapter.order_index])).toEqual([
      ['Capítulo 1', 1],
      ['Capítulo 3', 3],
      ['Capítulo 3', 3],
    ]);
  });

  it.each<[ChapterField, unknown, unknown]>([
    ['title', 'Nuevo título', 'Nuevo título'],
    ['summary', 'Resumen', 'Resumen'],
    ['objective', 'Revelar', 'Revelar'],
    ['location', 'Salón', 'Salón'],
    ['characters', [3, 7], '[3,7]'],
    ['plotting_color', '#3b82f6', '#3b82f6'],
    ['arc_name', 'El Viaje', 'El Viaje'],
    ['tension_level', 7, 7],
    ['status', 'published', 'published'],
  ])('stores the field %s and moves updated_at, leaving the text’s revision', async (field, value, stored) => {
    const chapter = await createChapter(novelId, 'C', 0);
    await ageChapter(chapter.id);
    await storeChapterFields(chapter, { [field]: value });
    const after = await row(chapter.id);
    expect(after[field]).toEqual(stored);
    expect(after.updated_at).not.toBe('2000-01-01 00:00:00');
    expect(after.revision).toBe(chapter.revision);
  });

  it('stores several changed fields with one statement', async () => {
    const chapter = await createChapter(novelId, 'C', 0);
    const before = harness.calls.length;
    await storeChapterFields(chapter, { title: 'Uno', characters: [4], tension_level: 3 });
    expect(harness.calls.slice(before).filter((call) => call.command === 'plugin:sql|execute')).toHaveLength(1);
    expect(await row(chapter.id)).toMatchObject({ title: 'Uno', characters: '[4]', tension_level: 3 });
  });

  it('refuses a column that is not a chapter field', async () => {
    const chapter = await createChapter(novelId, 'C', 0);
    const changes = { content: 'x' } as unknown as ChapterFieldChanges;
    await expect(storeChapterFields(chapter, changes)).rejects.toThrow('Not a chapter field');
  });

  const wordsToday = async () =>
    (await db.select<{ words: number | null }>('SELECT words_count AS words FROM writing_stats WHERE date = $1', [dayKey()]))[0]
      ?.words ?? 0;

  it('stores the text, its word count and the words written in one round trip carrying the text once', async () => {
    const chapter = await createChapter(novelId, 'C', 0);
    await ageChapter(chapter.id);
    const words = await wordsToday();
    const before = harness.calls.length;
    const stored = await storeChapterText(chapter, { html: '<p>uno dos</p>', wordCount: 2, wordsWritten: 2, revision: 0 });
    const calls = harness.calls.slice(before);
    expect(calls.map((call) => call.command)).toEqual(['plugin:sql|batch']);
    expect(JSON.stringify(calls[0].args).split('<p>uno dos</p>')).toHaveLength(2);
    expect(stored.conflict).toBe(false);
    expect(await row(chapter.id)).toMatchObject({ content: '<p>uno dos</p>', word_count: 2, revision: stored.revision });
    expect((await row(chapter.id)).updated_at).not.toBe('2000-01-01 00:00:00');
    expect(await wordsToday()).toBe(words + 2);
  });

  it.each([
    { meanwhile: 'a different text', theirs: '<p>suya</p>', kept: ['<p>suya</p>'] },
    { meanwhile: 'the same text', theirs: '<p>mía otra vez</p>', kept: [] },
  ])('stores over $meanwhile from another writer, keeps theirs only when it differs, counts the words once', async ({ theirs, kept }) => {
    const chapter = await createChapter(novelId, 'C', 0);
    await db.execute('UPDATE chapters SET content = $1, revision = 77 WHERE id = $2', [theirs, chapter.id]);
    const words = await wordsToday();
    const stored = await storeChapterText(chapter, { html: '<p>mía otra vez</p>', wordCount: 3, wordsWritten: 3, revision: 0 });
    expect(stored.conflict).toBe(kept.length > 0);
    expect(await row(chapter.id)).toMatchObject({ content: '<p>mía otra vez</p>', word_count: 3, revision: stored.revision });
    expect((await loadSnapshots(chapter.id)).map((snapshot) => snapshot.content)).toEqual(kept);
    expect(await wordsToday()).toBe(words + 3);
  });

  it('counts no words and reaches no goal for a chapter that no longer exists, however often it is tried', async () => {
    const chapter = await createChapter(novelId, 'C', 0);
    await deleteChapter(chapter);
    // Today's goal already met, so only the lost text stands between the save and the streak.
    await db.execute(
      'INSERT INTO writing_stats (date, words_count, goal) VALUES ($1, 5, 1) ON CONFLICT(date) DO UPDATE SET words_count = 5, goal = 1',
      [dayKey()],
    );
    await db.execute("UPDATE settings SET streak = 2, last_write_date = '2000-01-01' WHERE id = 1");
    for (const attempt of [1, 2]) {
      const save = storeChapterText(chapter, { html: '<p>uno</p>', wordCount: 1, wordsWritten: 1, revision: 0 });
      await expect(save, `attempt ${attempt}`).rejects.toThrow('the chapter no longer exists');
    }
    expect(await wordsToday()).toBe(5);
    expect((await db.select('SELECT streak, last_write_date FROM settings WHERE id = 1'))[0]).toEqual({
      streak: 2,
      last_write_date: '2000-01-01',
    });
  });

  it.each<[string, string | null, number | null, number]>([
    ['goes on from yesterday', yesterdayKey(), 4, 5],
    ['starts again after a missed day', '2000-01-01', 4, 1],
    ['starts on a first reached day', null, null, 1],
  ])('checks the goal in the text’s own round trip; the streak %s, once a day', async (_case, lastDay, streak, after) => {
    const chapter = await createChapter(novelId, 'C', 0);
    await db.execute('DELETE FROM writing_stats WHERE date = $1', [dayKey()]);
    await db.execute('UPDATE settings SET daily_goal = 3, streak = $1, last_write_date = $2 WHERE id = 1', [streak, lastDay]);
    let revision = 0;
    const save = async (wordsWritten: number) => {
      const before = harness.calls.length;
      const stored = await storeChapterText(chapter, { html: '<p>uno</p>', wordCount: 1, wordsWritten, revision });
      revision = stored.revision;
      return { goalStreak: stored.goalStreak, calls: harness.calls.slice(before).map((call) => call.command) };
    };
    expect(await save(2)).toEqual({ goalStreak: undefined, calls: ['plugin:sql|batch'] });
    expect((await save(2)).goalStreak).toBe(after);
    expect(await save(2)).toEqual({ goalStreak: undefined, calls: ['plugin:sql|batch'] });
    expect((await db.select('SELECT streak, last_write_date FROM settings WHERE id = 1'))[0]).toEqual({
      streak: after,
      last_write_date: dayKey(),
    });
  });

  it('keeps updated_at for the notebook, and keeps the rest of the metadata', async () => {
    const chapter = await createChapter(novelId, 'C', 0);
    await db.execute(`UPDATE chapters SET metadata = '{"x":1}' WHERE id = $1`, [chapter.id]);
    await ageChapter(chapter.id);
    const notebook = await loadNotebook(chapter);
    await storeNotebook(chapter, { summary: 'Esquema' });
    await storeNotebook(chapter, { metadata: { ...notebook.metadata, scratchpad: 'Notas' } });
    const after = await row(chapter.id);
    expect(after.updated_at).toBe('2000-01-01 00:00:00');
    expect(after.summary).toBe('Esquema');
    expect(JSON.parse(String(after.metadata))).toEqual({ x: 1, scratchpad: 'Notas' });
    expect(scratchpadOf(await loadNotebook(chapter))).toBe('Notas');
  });

  it('archives and unarchives a published chapter back to draft', async () => {
    const chapter = await createChapter(novelId, 'C', 0);
    await setChapterStatus(chapter, 'published');
    await setChapterStatus(chapter, archiveToggle('published'));
    expect((await row(chapter.id)).status).toBe('archived');
    await setChapterStatus(chapter, archiveToggle('archived'));
    expect((await row(chapter.id)).status).toBe('draft');
  });

  it('lists snapshots newest first, two of the same second both, and deletes one', async () => {
    const chapter = await createChapter(novelId, 'C', 0);
    await createSnapshot(chapter.id, '<p>uno</p>', snapshotNote(''));
    await createSnapshot(chapter.id, '<p>dos</p>', snapshotNote('Segunda'));
    const listed = await loadSnapshots(chapter.id);
    expect(listed.map((snapshot) => [snapshot.note, snapshot.content])).toEqual([
      ['Segunda', '<p>dos</p>'],
      ['Sin nombre', '<p>uno</p>'],
    ]);
    await deleteSnapshot(listed[0].id);
    expect((await loadSnapshots(chapter.id)).map((snapshot) => snapshot.note)).toEqual(['Sin nombre']);
  });

  it('removes a chapter’s snapshots with the chapter', async () => {
    const chapter = await createChapter(novelId, 'C', 0);
    await createSnapshot(chapter.id, '<p>uno</p>', 'v1');
    await deleteChapter(chapter);
    const [{ count }] = await db.select<{ count: number }>(
      'SELECT COUNT(*) AS count FROM chapter_snapshots WHERE chapter_id = $1',
      [chapter.id],
    );
    expect(count).toBe(0);
  });
});

describe('chapters in the fallback store', () => {
  beforeEach(() => localStorage.clear());

  it('creates, stores text and removes snapshots with the chapter', async () => {
    const chapter = await createChapter(5, 'Prólogo', 0);
    await storeChapterText(chapter, { html: '<p>uno</p>', wordCount: 1, wordsWritten: 1, revision: 0 });
    await createSnapshot(chapter.id, '<p>uno</p>', 'v1');
    expect((await loadChapters(5)).map((c) => [c.title, c.content, c.word_count, c.order_index])).toEqual([
      ['Prólogo', '<p>uno</p>', 1, 1],
    ]);
    await deleteChapter(chapter);
    expect(await loadChapters(5)).toEqual([]);
    expect(await loadSnapshots(chapter.id)).toEqual([]);
  });
});
