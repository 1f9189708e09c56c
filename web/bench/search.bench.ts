// Library search timings against the real host harness on a 200-novel,
// 5,000-chapter, 10-million-word library, printed as a table:
//   - the index's first build for a library that has none;
//   - a search as the header runs it (fold the queue, query, group), over
//     words from common to rare, prefixes while typing and two-word queries;
//   - the same just after a chapter save (one queued row folded in first);
//   - the editor's save per pause (storeChapterText) on that library against
//     the same save on a copy of it without the index's triggers, the two
//     runs interleaved so the machine's load falls on both alike.
// Run with `npx vitest run --config vitest.bench.config.ts bench/search.bench.ts`
// (needs the harness: QM_HARNESS or build/quillmere-harness).
import { copyFileSync, existsSync, mkdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { afterAll, it, vi } from 'vitest';
import { timingTable, time } from './timings';
import { harnessAvailable, makeTempHome, startHarness, type HostHarness } from '../src/test/hostHarness';
import type { Database } from '../src/store/db';

const NOVELS = 200;
const CHAPTERS = 5000;
const WORDS_PER_CHAPTER = 2000;
const WORDS_PER_PARAGRAPH = 100;
const VOCABULARY = 40_000;
const CHAPTERS_PER_BATCH = 100;
const CONNECTION = 'sqlite:quillmere.db';

const { rows, record } = timingTable();

/** A small deterministic generator, so every run searches the same library. */
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const SYLLABLES = ['ca', 'ción', 'de', 'la', 'ma', 'ri', 'to', 'sa', 'ne', 'lo', 'mí', 'pe', 'ra', 'go', 'tu', 'bre', 'fa', 'llo', 'que', 'sol', 'vi', 'ña', 'es', 'al'];

/** Word of rank `rank` (0 the most frequent): Spanish-looking, a few with accents. */
function word(rank: number): string {
  let text = '';
  let n = rank + 1;
  while (n > 0) {
    text += SYLLABLES[n % SYLLABLES.length];
    n = Math.floor(n / SYLLABLES.length);
  }
  return text;
}

const LEXICON = Array.from({ length: VOCABULARY }, (_, rank) => word(rank));

/** Chapter HTML of `words` words drawn with a Zipf-like spread (rank ≈ VOCABULARY^u). */
function chapterHtml(next: () => number, words: number): string {
  const paragraphs: string[] = [];
  for (let p = 0; p < words / WORDS_PER_PARAGRAPH; p++) {
    const picked: string[] = [];
    for (let w = 0; w < WORDS_PER_PARAGRAPH; w++) picked.push(LEXICON[Math.floor(VOCABULARY ** next()) - 1]!);
    paragraphs.push(`<p>${picked.join(' ')}.</p>`);
  }
  return paragraphs.join('');
}

async function fill(db: Database): Promise<void> {
  const next = random(20);
  await db.execute(
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${NOVELS})
     INSERT INTO novels (title, categories, tags) SELECT 'Novela ' || i, '[]', '[]' FROM n`,
  );
  for (let first = 0; first < CHAPTERS; first += CHAPTERS_PER_BATCH) {
    const statements = [];
    for (let i = first; i < first + CHAPTERS_PER_BATCH; i++) {
      statements.push({
        query: 'INSERT INTO chapters (novel_id, title, content, summary, order_index, word_count) VALUES (?, ?, ?, ?, ?, ?)',
        values: [(i % NOVELS) + 1, `Capítulo ${i + 1}`, chapterHtml(next, WORDS_PER_CHAPTER), chapterHtml(next, 20), i, WORDS_PER_CHAPTER],
      });
    }
    await db.batch(statements);
  }
  // Ten characters, places and notes per novel.
  for (const table of ['characters', 'locations', 'notes']) {
    const [name, text] = table === 'notes' ? ['title', 'content'] : ['name', 'description'];
    const statements = [];
    for (let i = 0; i < NOVELS * 10; i++) {
      statements.push({
        query: `INSERT INTO ${table} (novel_id, ${name}, ${text}) VALUES (?, ?, ?)`,
        values: [(i % NOVELS) + 1, `${LEXICON[100 + i]} ${LEXICON[5000 + i]}`, chapterHtml(next, 100)],
      });
    }
    await db.batch(statements);
  }
}

// From the most frequent word to rare ones, prefixes as they are typed, two words, no accents.
const QUERIES = [
  LEXICON[0]!,
  LEXICON[3]!,
  LEXICON[40]!,
  LEXICON[700]!,
  LEXICON[9000]!,
  LEXICON[30000]!,
  'c',
  'ca',
  'cac',
  'caci',
  `${LEXICON[40]} ${LEXICON[700]}`,
  `${LEXICON[3]} ${LEXICON[9000].slice(0, 4)}`,
  'cacion',
  'Capítulo 4321',
];

type Search = typeof import('../src/search/search');

it.skipIf(!harnessAvailable)('library search on 200 novels, 5,000 chapters, 10 M words', async () => {
  const home = makeTempHome();
  const copy = makeTempHome();
  const running: HostHarness[] = [];
  try {
    const harness = startHarness(home);
    running.push(harness);
    harness.install();
    vi.resetModules();
    const { getDb } = await import('../src/store/db');
    const index = await import('../src/search/searchIndex');
    const search: Search = await import('../src/search/search');
    const { storeChapterText } = await import('../src/manuscript/chapters');
    const db = (await getDb())!;
    await fill(db);
    const [{ words }] = await db.select<{ words: number }>('SELECT SUM(word_count) AS words FROM chapters');
    rows.push({ measure: `library: ${NOVELS} novels, ${CHAPTERS} chapters, ${words} words` });

    // The index as a library without one gets it.
    const builds: number[] = [];
    for (let i = 0; i < 3; i++) builds.push(await time(() => index.rebuildSearchIndex(db)));
    record('first build of the index', builds);

    const answer = (typed: string) => search.searchLibrary(typed).then(search.groupHits);
    for (const typed of QUERIES) await answer(typed); // warm the page cache
    const all: number[] = [];
    for (const typed of QUERIES) {
      const samples: number[] = [];
      for (let i = 0; i < 15; i++) samples.push(await time(() => answer(typed)));
      record(`search "${typed}" (${(await search.searchLibrary(typed)).length} hits)`, samples);
      all.push(...samples);
    }
    record('search, every query above', all);

    // The copy: same library, no index triggers, opened without the schema steps (they would add them again).
    // Copied with its journal files while no statement runs: the copy opens as the same library.
    const configDir = (root: string) => path.join(root, '.config', 'com.quillmere.app');
    mkdirSync(configDir(copy), { recursive: true });
    for (const file of ['quillmere.db', 'quillmere.db-wal', 'quillmere.db-shm']) {
      if (existsSync(path.join(configDir(home), file))) copyFileSync(path.join(configDir(home), file), path.join(configDir(copy), file));
    }
    const bare = startHarness(copy);
    running.push(bare);
    await bare.invoke('plugin:sql|load', { db: CONNECTION });
    const triggers = (await db.select<{ name: string }>("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'search_index_%'")).map((row) => row.name);
    for (const name of triggers) await bare.invoke('plugin:sql|execute', { db: CONNECTION, query: `DROP TRIGGER ${name}`, values: [] });

    // One chapter, saved as the editor saves after each pause: a word more each time.
    const chapter = { id: 2500, novel_id: (2499 % NOVELS) + 1 };
    const [{ content }] = await db.select<{ content: string }>('SELECT content FROM chapters WHERE id = ?', [chapter.id]);
    const revisions = new Map<HostHarness, number>([
      [harness, 0],
      [bare, 0],
    ]);
    const save = async (target: HostHarness, n: number) => {
      target.install();
      const html = `${content}<p>${LEXICON.slice(0, n % 50).join(' ')}</p>`;
      const stored = await storeChapterText(chapter, { html, wordCount: WORDS_PER_CHAPTER + (n % 50), wordsWritten: 1, revision: revisions.get(target)! });
      revisions.set(target, stored.revision);
    };
    const withIndex: number[] = [];
    const without: number[] = [];
    const afterSave: number[] = [];
    for (let n = 0; n < 220; n++) {
      // Alternate which goes first, so neither always follows the other.
      const order = n % 2 === 0 ? [harness, bare] : [bare, harness];
      for (const target of order) {
        const elapsed = await time(() => save(target, n));
        if (n >= 20) (target === harness ? withIndex : without).push(elapsed);
      }
      if (n >= 20 && n % 10 === 0) {
        harness.install();
        afterSave.push(await time(() => answer(LEXICON[700]!)));
      }
    }
    harness.install();
    record('editor save per pause, with the index triggers', withIndex);
    record('editor save per pause, same library without them', without);
    const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
    rows.push({ measure: 'ratio of medians, with / without', 'median ms': Number((median(withIndex) / median(without)).toFixed(3)) });
    record('search just after a chapter save (one row folded in)', afterSave);
  } finally {
    while (running.length > 0) await running.pop()?.close();
    rmSync(home, { recursive: true, force: true });
    rmSync(copy, { recursive: true, force: true });
  }
}, 1_800_000);

afterAll(() => {
  console.table(rows);
});
