import { existsSync } from 'node:fs';
import path from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { getDb } from '../store/db';
import { mockStorage } from '../store/mockStorage';
import { harnessAvailable, startHarness, type HostHarness } from '../test/hostHarness';
import { createNovel, deleteNovel, listLibrary, loadKnownSagas, setNovelStatus, updateNovel, type NovelInput } from './novels';

// The novel operations against the database (through the host harness) and
// the fallback store; chapters are arranged directly in each one's storage.

const PNG_DATA_URL =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

function input(changes: Partial<NovelInput> = {}): NovelInput {
  return { title: 'Obra', description: '', image: '', categories: [], tags: [], saga: null, ...changes };
}

interface Backend {
  name: string;
  available: boolean;
  start(): void;
  stop(): Promise<void>;
  addChapter(novelId: number | string, words: number): Promise<void>;
  chapterCount(novelId: number | string): Promise<number>;
}

// One harness for the file: the store opens its connection once per run.
let harness: HostHarness | undefined;
beforeAll(() => {
  if (harnessAvailable) harness = startHarness();
});
afterAll(() => harness?.close());

const backends: Backend[] = [
  {
    name: 'database',
    available: harnessAvailable,
    start: () => harness?.install(),
    stop: async () => {
      delete window.__QUILLMERE__;
    },
    async addChapter(novelId, words) {
      await (await getDb())?.execute('INSERT INTO chapters (novel_id, title, word_count) VALUES ($1, $2, $3)', [
        novelId,
        'Capítulo',
        words,
      ]);
    },
    async chapterCount(novelId) {
      const rows = (await (await getDb())?.select('SELECT id FROM chapters WHERE novel_id = $1', [novelId])) ?? [];
      return rows.length;
    },
  },
  {
    name: 'fallback store',
    available: true,
    start: () => {
      delete window.__QUILLMERE__;
      localStorage.clear();
    },
    stop: async () => localStorage.clear(),
    async addChapter(novelId, words) {
      mockStorage.saveChapter({ novel_id: novelId, title: 'Capítulo', word_count: words });
    },
    async chapterCount(novelId) {
      return mockStorage.getChapters(novelId).length;
    },
  },
];

describe.each(backends)('novels in the $name', (backend) => {
  if (!backend.available) return;
  beforeAll(() => backend.start());
  afterAll(() => backend.stop());
  afterEach(() => vi.restoreAllMocks());

  it('lists the newest novel first with its chapter count and word total', async () => {
    const older = await createNovel(input({ title: 'Primera', categories: ['Drama', 'Fantasía'], tags: ['a', 'b'] }));
    const newer = await createNovel(input({ title: 'Segunda', saga: '' }));
    await backend.addChapter(older, 120);
    await backend.addChapter(older, 30);

    const [first, second] = await listLibrary();
    expect(first).toMatchObject({ id: newer, title: 'Segunda', saga: '', status: 'active', chapter_count: 0, total_word_count: 0 });
    expect(second).toMatchObject({
      id: older,
      categories: ['Drama', 'Fantasía'],
      tags: ['a', 'b'],
      chapter_count: 2,
      total_word_count: 150,
    });
  });

  it('archives, unarchives and updates without touching anything else', async () => {
    const id = await createNovel(input({ title: 'Archivo', description: 'd' }));
    const find = async () => (await listLibrary()).find((novel) => novel.id === id);
    await setNovelStatus(id, 'archived');
    expect(await find()).toMatchObject({ status: 'archived', title: 'Archivo', description: 'd' });
    await setNovelStatus(id, 'active');
    expect((await find())?.status).toBe('active');

    await updateNovel(id, input({ title: 'Nuevo título', categories: ['Terror'], tags: ['x'], saga: 'Ciclo' }));
    expect(await find()).toMatchObject({ title: 'Nuevo título', categories: ['Terror'], tags: ['x'], saga: 'Ciclo', status: 'active' });
  });

  it('knows each non-empty saga once', async () => {
    await createNovel(input({ saga: 'Ciclo' }));
    await createNovel(input({ saga: 'Ecos' }));
    expect((await loadKnownSagas()).sort()).toEqual(['Ciclo', 'Ecos']);
  });

  it('deletes a novel with its chapters', async () => {
    const id = await createNovel(input({ title: 'Efímera' }));
    await backend.addChapter(id, 10);
    await deleteNovel(id);
    expect((await listLibrary()).some((novel) => novel.id === id)).toBe(false);
    if (backend.name === 'database') expect(await backend.chapterCount(id)).toBe(0);
  });
});

describe.skipIf(!harnessAvailable)('novel covers with the host', () => {
  beforeAll(() => harness?.install());

  it('stores a picture as a cover file below Documents and keeps it when the novel goes', async () => {
    const id = await createNovel(input({ image: PNG_DATA_URL }));
    const [novel] = await listLibrary();
    const image = String(novel?.image);
    expect(novel?.id).toBe(id);
    expect(path.relative(harness?.documents ?? '', image).split(path.sep).slice(0, 3)).toEqual(['Quillmere', 'novels', String(id)]);
    expect(path.basename(image)).toMatch(/^cover_\d+\.png$/);
    await deleteNovel(id);
    expect(existsSync(image)).toBe(true);
  });

  it('keeps a typed address as it is and replaces a picture on update', async () => {
    const id = await createNovel(input({ image: 'https://example.com/cover.jpg' }));
    expect((await listLibrary())[0]?.image).toBe('https://example.com/cover.jpg');
    await updateNovel(id, input({ image: PNG_DATA_URL }));
    expect(path.basename(String((await listLibrary())[0]?.image))).toMatch(/^cover_\d+\.png$/);
  });

  it('creates the novel even when its cover cannot be saved', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const id = await createNovel(input({ title: 'Sin portada', image: 'data:image/png;base64,@@not base64@@' }));
    expect((await listLibrary()).find((novel) => novel.id === id)?.title).toBe('Sin portada');
    expect(logged).toHaveBeenCalledWith('Error saving novel cover during creation:', expect.anything());
  });
});
