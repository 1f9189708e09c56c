// Costs of the chapter editor's per-keystroke and per-pause work on a long
// chapter (30,000 words), plus the save path per pause against the real
// host harness. Printed as a table; run with `npm run bench`.
import { Editor } from '@tiptap/core';
import { afterAll, it } from 'vitest';
import { chapterExtensions } from '../src/manuscript/editor/extensions';
import { LexiconHighlight, setLexiconWords } from '../src/manuscript/editor/lexiconExtension';
import { chapterTextSaver } from '../src/manuscript/editor/chapterTextSaver';
import { countDocumentWords } from '../src/manuscript/editor/wordCount';
import { createChapter, storeChapterText } from '../src/manuscript/chapters';
import { getDb } from '../src/store/db';
import { harnessAvailable, startHarness } from '../src/test/hostHarness';

const rows: Array<Record<string, string | number>> = [];

function record(name: string, samples: number[]): void {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const ms = (value: number) => Number(value.toFixed(3));
  rows.push({ measure: name, runs: samples.length, 'median ms': ms(at(0.5)), 'p95 ms': ms(at(0.95)), 'max ms': ms(sorted.at(-1) ?? 0) });
}

function timeEach(runs: number, run: (index: number) => void): number[] {
  const samples: number[] = [];
  for (let index = 0; index < runs; index++) {
    const start = performance.now();
    run(index);
    samples.push(performance.now() - start);
  }
  return samples;
}

const WORDS = ['el', 'faro', 'Zarek', 'miraba', 'el', 'mar', 'salado', 'mientras', 'la', 'niebla', 'subía', 'despacio'];

/** 30,000 words in 600 paragraphs of 50. */
function longChapter(): string {
  const paragraphs: string[] = [];
  for (let p = 0; p < 600; p++) {
    const words = Array.from({ length: 50 }, (_, w) => WORDS[(p + w) % WORDS.length]);
    paragraphs.push(`<p>${words.join(' ')}</p>`);
  }
  return paragraphs.join('');
}

afterAll(() => {
  console.log('\nChapter editor, 30,000-word chapter (jsdom, no painting)');
  console.table(rows);
});

it('word count, lexicon marks, serialisation and one keystroke on 30,000 words', () => {
  const editor = new Editor({
    element: document.createElement('div'),
    extensions: chapterExtensions([LexiconHighlight.configure({ words: ['Zarek', 'Lira', 'Élfico'] })]),
    content: longChapter(),
  });
  const doc = editor.state.doc;
  if (countDocumentWords(doc) !== 30_000) throw new Error(`expected 30,000 words, got ${countDocumentWords(doc)}`);

  record('word count of the whole chapter', timeEach(200, () => countDocumentWords(doc)));
  record('HTML of the whole chapter (once per pause)', timeEach(50, () => editor.getHTML()));
  record('lexicon marks, new word list', timeEach(30, (i) => setLexiconWords(editor, i % 2 ? ['Zarek'] : ['Zarek', 'Lira'])));
  // A keystroke as the editor handles it: the transaction (with marks
  // recomputed for the edited paragraph) and the word count.
  const middle = Math.floor(doc.content.size / 2);
  record(
    'keystroke in the middle: transaction + marks + count',
    timeEach(300, () => {
      editor.commands.insertContentAt(middle, 'a');
      countDocumentWords(editor.state.doc);
    }),
  );
  editor.destroy();
}, 120_000);

it.skipIf(!harnessAvailable)('save path per pause against the SQL service', async () => {
  const harness = startHarness();
  harness.install();
  try {
    const db = await getDb();
    if (!db) throw new Error('expected the host database');
    const { lastInsertId: novelId } = await db.execute("INSERT INTO novels (title) VALUES ('Banco')");
    const chapter = await createChapter(novelId, 'Largo', 0);
    const html = longChapter();
    const storeOnly: number[] = [];
    for (let i = 0; i < 30; i++) {
      const start = performance.now();
      await storeChapterText(chapter, { html, wordCount: 30_000, wordsWritten: 0, revision: 0 });
      storeOnly.push(performance.now() - start);
    }
    record('UPDATE of a 30,000-word chapter (text only)', storeOnly);

    // The whole pause: text, words written and the goal check in one batch.
    const full: number[] = [];
    let count = 30_000;
    const saver = chapterTextSaver({ word_count: count }, {
      storeText: (save) => storeChapterText(chapter, save),
      onGoalReached: () => undefined,
      onStored: () => undefined,
    });
    for (let i = 0; i < 30; i++) {
      count += 3;
      saver.change({ html, wordCount: count });
      const start = performance.now();
      await saver.flush();
      full.push(performance.now() - start);
    }
    record('save per pause: words, text and goal check in one batch', full);
  } finally {
    await harness.close();
  }
}, 120_000);
