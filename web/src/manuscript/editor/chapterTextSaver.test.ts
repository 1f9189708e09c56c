import { spawn } from 'node:child_process';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Database } from '../../store/db';
import { harnessAvailable, startHarness, installAndOpenDb, type HostHarness } from '../../test/hostHarness';
import { createChapter, storeChapterFields, storeChapterText, type Chapter, type StoredText, type TextSave } from '../chapters';
import type { SaveState, Saver } from '../saving/saver';
import { chapterTextSaver, SAVE_DELAY_MS, type ChapterText, type ChapterTextSteps } from './chapterTextSaver';

/** Resolves once the saver's state satisfies `test`. */
function until<T>(saver: Saver<T>, test: (state: SaveState) => boolean): Promise<void> {
  return new Promise((resolve) => {
    if (test(saver.state)) return resolve();
    const stop = saver.subscribe(() => {
      if (!test(saver.state)) return;
      stop();
      resolve();
    });
  });
}

const saved = (state: SaveState) => state.phase === 'idle' && state.error === null;
const failed = (state: SaveState) => state.phase === 'waiting' && state.error !== null;

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the words a text save records', () => {
  /** Steps that store everything and remember the words recorded per save. */
  function recordingSteps(options: { goalAt?: number } = {}) {
    const recorded: number[] = [];
    const goals: number[] = [];
    let total = 0;
    const steps: ChapterTextSteps = {
      async storeText(save: TextSave): Promise<StoredText> {
        recorded.push(save.wordsWritten);
        total += save.wordsWritten;
        const reached = options.goalAt !== undefined && total >= options.goalAt && goals.length === 0;
        return { revision: save.revision + 1, conflict: false, ...(reached ? { goalStreak: 3 } : {}) };
      },
      onGoalReached: (streak) => goals.push(streak),
      onStored: () => undefined,
    };
    return { steps, recorded, goals };
  }

  beforeEach(() => {
    vi.useFakeTimers();
  });

  it.each<[string, number, Array<[string, number]>, number[]]>([
    ['two words, one deleted, one retyped', 0, [['<p>uno dos</p>', 2], ['<p>uno</p>', 1], ['<p>uno tres</p>', 2]], [2, 0, 1]],
    ['one word added to a saved chapter', 4, [['<p>a b c d e</p>', 5]], [1]],
    ['a restored shorter text', 9, [['<p>a b</p>', 2]], [0]],
  ])('records only gains over the count last stored: %s', async (_name, stored, changes, recorded) => {
    const { steps, recorded: seen } = recordingSteps();
    const saver = chapterTextSaver({ word_count: stored }, steps);
    for (const [html, wordCount] of changes) {
      saver.change({ html, wordCount });
      await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    }
    expect(seen).toEqual(recorded);
  });

  it('announces the goal once, after the words are stored', async () => {
    const { steps, goals } = recordingSteps({ goalAt: 3 });
    const saver = chapterTextSaver({ word_count: 0 }, steps);
    for (const [html, wordCount] of [['<p>uno dos tres</p>', 3], ['<p>uno dos tres cuatro</p>', 4]] as const) {
      saver.change({ html, wordCount });
      await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    }
    expect(goals).toEqual([3]);
  });

  it('writes out lazily given HTML only when the save runs', async () => {
    const { steps } = recordingSteps();
    const saver = chapterTextSaver({ word_count: 0 }, steps);
    const serialise = vi.fn(() => '<p>tarde</p>');
    saver.change({ html: () => '<p>antes</p>', wordCount: 1 });
    saver.change({ html: serialise, wordCount: 1 });
    expect(serialise).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    expect(serialise).toHaveBeenCalledTimes(1);
  });
});

/**
 * Holds an exclusive lock on the database file from another process, as a
 * second program writing the same file would, until `release`.
 */
async function holdLock(file: string): Promise<{ release(): Promise<void> }> {
  const script = [
    'import sqlite3, sys',
    'db = sqlite3.connect(sys.argv[1], isolation_level=None)',
    "db.execute('BEGIN EXCLUSIVE')",
    "print('locked', flush=True)",
    'sys.stdin.readline()',
    "db.execute('COMMIT')",
  ].join('\n');
  const child = spawn('python3', ['-c', script, file], { stdio: ['pipe', 'pipe', 'inherit'] });
  const exited = new Promise((resolve) => child.on('close', resolve));
  await new Promise<void>((resolve, reject) => {
    createInterface({ input: child.stdout }).once('line', () => resolve());
    child.once('close', (code) => reject(new Error(`the lock holder exited with ${code}`)));
  });
  return {
    async release() {
      child.stdin.end('\n');
      await exited;
    },
  };
}

describe.skipIf(!harnessAvailable)('the chapter text save against the SQL service', () => {
  let harness: HostHarness;
  let db: Database;
  let chapter: Chapter;
  const conflicts: string[] = [];

  beforeAll(async () => {
    harness = startHarness();
    db = await installAndOpenDb(harness);
  });
  afterAll(() => harness.close());

  beforeEach(async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { lastInsertId: novelId } = await db.execute("INSERT INTO novels (title) VALUES ('Novela')");
    chapter = await createChapter(novelId, 'C', 0);
    conflicts.length = 0;
  });

  /** An editor's text saver on the chapter as it was loaded. */
  const editorSaver = (name: string): Saver<ChapterText> =>
    chapterTextSaver(chapter, {
      storeText: (save) => storeChapterText(chapter, save),
      onGoalReached: () => undefined,
      onStored: (_html, _words, stored) => stored.conflict && conflicts.push(name),
    });
  const stored = async () =>
    (await db.select<{ content: string; word_count: number }>('SELECT content, word_count FROM chapters WHERE id = $1', [chapter.id]))[0];
  const wordsToday = async () =>
    (await db.select<{ words: number | null }>('SELECT SUM(words_count) AS words FROM writing_stats'))[0].words ?? 0;

  it('keeps a refused text pending with the reason, and stores it with its words once the fault is gone', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const words = await wordsToday();
    await db.execute(
      "CREATE TRIGGER refuse_text BEFORE UPDATE OF content ON chapters BEGIN SELECT RAISE(ABORT, 'capítulo cerrado por la prueba'); END",
    );
    const saver = editorSaver('a');
    saver.change({ html: '<p>uno dos</p>', wordCount: 2 });
    await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
    await until(saver, failed);
    expect(saver.state.error).toBe('capítulo cerrado por la prueba');
    expect(saver.unsavedValue).toMatchObject({ wordCount: 2 });
    // All or nothing: the words written did not land without the text.
    expect(await stored()).toMatchObject({ content: '', word_count: 0 });
    expect(await wordsToday()).toBe(words);

    await db.execute('DROP TRIGGER refuse_text');
    await vi.advanceTimersByTimeAsync(1000);
    await until(saver, saved);
    expect(await stored()).toEqual({ content: '<p>uno dos</p>', word_count: 2 });
    expect(await wordsToday()).toBe(words + 2);
  });

  it('is not saved while another process holds the database, and saved once it lets go', async () => {
    const lock = await holdLock(path.join(harness.home, '.config/com.quillmere.app/quillmere.db'));
    const saver = editorSaver('a');
    saver.change({ html: '<p>bloqueado</p>', wordCount: 1 });
    try {
      expect(await saver.flush()).toBe(false);
      expect(saver.state.error).toBe('la base de datos está bloqueada');
    } finally {
      await lock.release();
    }
    expect(await saver.flush()).toBe(true);
    expect(await stored()).toMatchObject({ content: '<p>bloqueado</p>' });
  }, 60_000);

  it('never overwrites another editor’s text silently: it is kept as a snapshot and the writer is told', async () => {
    const first = editorSaver('first');
    const second = editorSaver('second');
    first.change({ html: '<p>primera</p>', wordCount: 1 });
    await first.flush();
    // The same editor's field saves do not make its next text save a conflict.
    await storeChapterFields(chapter, { title: 'Otro título', summary: 'Resumen' });
    first.change({ html: '<p>primera otra vez</p>', wordCount: 3 });
    await first.flush();
    expect(conflicts).toEqual([]);

    second.change({ html: '<p>segunda</p>', wordCount: 1 });
    await second.flush();
    first.change({ html: '<p>primera al final</p>', wordCount: 3 });
    await first.flush();

    expect(conflicts).toEqual(['second', 'first']);
    expect((await stored()).content).toBe('<p>primera al final</p>');
    const snapshots = await db.select<{ content: string; note: string }>(
      'SELECT content, note FROM chapter_snapshots WHERE chapter_id = $1 ORDER BY id',
      [chapter.id],
    );
    expect(snapshots.map((snapshot) => snapshot.content)).toEqual(['<p>primera otra vez</p>', '<p>segunda</p>']);
    for (const { note } of snapshots) expect(note).toMatch(/^Conflicto de guardado — versión de otra ventana, .+\d/);
  });

  it('stores a text holding a lone surrogate with U+FFFD in its place', async () => {
    const saver = editorSaver('a');
    saver.change({ html: '<p>a\uD800b \uDC00c</p>', wordCount: 2 });
    expect(await saver.flush()).toBe(true);
    expect((await stored()).content).toBe('<p>a\uFFFDb \uFFFDc</p>');
  });
});
