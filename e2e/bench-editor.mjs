// Benchmark of the chapter editor in the running app (not a test: nothing
// here passes or fails). A chapter of 30,000 words is opened and measured:
//
//  1. Keystroke to layout: one key at a time through WebDriver into the middle
//     of the chapter. The page takes the time at the key's keydown and again
//     in the next task, after forcing style and layout: by then the editor's
//     transaction, the lexicon marks, the word count and React's update of
//     the counter are done and the page is ready to paint. (Paint itself
//     cannot be timed here: under Xvfb WebKitGTK runs frame callbacks about
//     once a second.) WebDriver's own round trip is outside the measured
//     span. The same for an empty chapter, to compare.
//  2. Word count: the editor's count (the document's text with blanks between
//     blocks and leaves, then a scan for runs of non-blanks) in the page.
//  3. Save per pause: the statements one pause issues, from the page through
//     the bridge: today's words upsert, the goal check's two reads, and the
//     chapter's UPDATE with the whole 30,000-word HTML.
//
// WebKit gives pages a clock in whole milliseconds, so single figures are
// 0, 1, 2 … ms; medians over many runs are what to read.
//
// Env: QM_APP (app binary), QM_BENCH_KEYS (keystrokes per chapter, default 60).
import { launchApp } from './lib/app.mjs';
import { findCss, select, sql, useFullWindow, waitForDashboard } from './tests/frame-helpers.mjs';

const KEYS = Number(process.env.QM_BENCH_KEYS ?? 60);
const WORDS = ['el', 'faro', 'Zarek', 'miraba', 'el', 'mar', 'salado', 'mientras', 'la', 'niebla', 'subía', 'despacio'];

function longChapter() {
  const paragraphs = [];
  for (let p = 0; p < 600; p++) {
    paragraphs.push(`<p>${Array.from({ length: 50 }, (_, w) => WORDS[(p + w) % WORDS.length]).join(' ')}</p>`);
  }
  return paragraphs.join('');
}

function summary(name, samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const ms = (value) => Number(value.toFixed(2));
  const mean = samples.reduce((sum, value) => sum + value, 0) / samples.length;
  return { measure: name, runs: samples.length, 'median ms': ms(at(0.5)), 'p95 ms': ms(at(0.95)), 'max ms': ms(sorted.at(-1)), 'mean ms': ms(mean) };
}

async function openChapter(app, novelId, content, words) {
  await sql(app, 'INSERT INTO chapters (novel_id, title, content, word_count, order_index) VALUES ($1, $2, $3, $4, 1)', [
    novelId,
    'Banco',
    content,
    words,
  ]);
  await app.driver.get(`quillmere://localhost/novelas/editor?id=${novelId}`);
  await (await findCss(app, '[data-testid=chapter-card]')).click();
  await findCss(app, '.ProseMirror');
  // The caret in the middle of the chapter.
  await app.run(`
    const editor = document.querySelector('.ProseMirror').editor;
    editor.commands.focus(Math.floor(editor.state.doc.content.size / 2));`);
}

async function keystrokeToPaint(app) {
  await app.run(`
    window.__latencies = [];
    document.querySelector('.ProseMirror').addEventListener('keydown', () => {
      const start = performance.now();
      setTimeout(() => {
        document.querySelector('.ProseMirror').getBoundingClientRect();
        void document.body.offsetHeight;
        window.__latencies.push(performance.now() - start);
      }, 0);
    });`);
  for (let i = 0; i < KEYS; i++) {
    await app.driver.actions().sendKeys(i % 8 === 7 ? ' ' : 'a').perform();
    await app.driver.wait(() => app.run('return window.__latencies.length').then((n) => n > i), 5000);
  }
  return app.run('return window.__latencies');
}

async function wordCountCost(app) {
  return app.run(`
    const doc = document.querySelector('.ProseMirror').editor.state.doc;
    const count = () => {
      const text = doc.textBetween(0, doc.content.size, ' ', ' ');
      let words = 0, inWord = false;
      for (let i = 0; i < text.length; i++) {
        if (text.charCodeAt(i) === 32) inWord = false;
        else if (!inWord) { inWord = true; words++; }
      }
      return words;
    };
    const samples = [];
    for (let i = 0; i < 100; i++) {
      const start = performance.now();
      count();
      samples.push(performance.now() - start);
    }
    return samples;`);
}

async function savePerPause(app, chapterId, html) {
  return app.driver.executeAsyncScript(
    `const [chapterId, html, done] = arguments;
     const bridge = window.__QUILLMERE__;
     const db = 'sqlite:quillmere.db';
     const run = (cmd, query, values) => bridge.invoke('plugin:sql|' + cmd, { db, query, values });
     (async () => {
       const samples = [];
       for (let i = 0; i < 30; i++) {
         const today = new Date().toISOString().slice(0, 10);
         const start = performance.now();
         await run('execute', "INSERT INTO writing_stats (date, words_count, goal) VALUES ($1, $2, COALESCE((SELECT daily_goal FROM settings WHERE id = 1), 1000)) ON CONFLICT(date) DO UPDATE SET words_count = words_count + $2", [today, 3]);
         await run('select', 'SELECT date, words_count, goal FROM writing_stats WHERE date = $1', [today]);
         await run('select', 'SELECT streak, last_write_date FROM settings WHERE id = 1', []);
         await run('execute', 'UPDATE chapters SET content = $1, word_count = $2, updated_at = CURRENT_TIMESTAMP WHERE id = $3', [html, 30000 + i, chapterId]);
         samples.push(performance.now() - start);
       }
       return samples;
     })().then(done, (error) => done({ error: String(error) }));`,
    chapterId,
    html,
  );
}

const app = await launchApp();
try {
  await useFullWindow(app);
  await waitForDashboard(app);
  await sql(app, 'UPDATE settings SET daily_goal = 100000000 WHERE id = 1');
  const html = longChapter();
  const rows = [];

  const [, longNovel] = await sql(app, "INSERT INTO novels (title) VALUES ('Banco largo')");
  await openChapter(app, longNovel, html, 30_000);
  await sql(app, 'INSERT INTO lexicon (novel_id, word) VALUES ($1, $2)', [longNovel, 'Zarek']);
  rows.push(summary('keystroke to layout, 30,000 words', await keystrokeToPaint(app)));
  rows.push(summary('word count, 30,000 words', await wordCountCost(app)));
  const [{ id: chapterId }] = await select(app, 'SELECT id FROM chapters WHERE novel_id = $1', [longNovel]);
  const saves = await savePerPause(app, chapterId, html);
  if (saves.error) throw new Error(saves.error);
  rows.push(summary('save per pause (4 statements), 30,000 words', saves));

  const [, emptyNovel] = await sql(app, "INSERT INTO novels (title) VALUES ('Banco vacío')");
  await openChapter(app, emptyNovel, '', 0);
  rows.push(summary('keystroke to layout, empty chapter', await keystrokeToPaint(app)));

  console.log('Chapter editor in the running app (WebKitGTK, 1280x800)');
  console.table(rows);
} finally {
  await app.close();
}
