// Benchmark of the chapter editor in the running app (not a test: nothing
// here passes or fails), beside its floor: a plain contenteditable holding
// the same text, with spell checking on, in a second window of the same
// build (the page about:blank, the same web context and spelling languages).
//
//  1. Keystroke to layout at 30,000 and 150,000 words: one key at a time
//     through WebDriver into the middle of the text. The page takes the time
//     at the key's keydown and again in the next task, after forcing style
//     and layout: by then the editor's transaction, the lexicon marks, the
//     word count and React's update of the counter are done and the page is
//     ready to paint. (Paint itself cannot be timed here: under Xvfb
//     WebKitGTK runs frame callbacks about once a second.) WebDriver's own
//     round trip is outside the measured span. The editor and the plain page
//     take turns of QM_BENCH_KEYS keys, who goes first alternating, so both
//     see the same load on the machine.
//  2. Word count: the editor's count (the document's text with blanks between
//     blocks and leaves, then a scan for runs of non-blanks) in the page.
//  3. Save per pause: from the end of the one-second pause (the editor's last
//     update plus the pause) to the answer of the last bridge call the save
//     made (the timer's own lateness on a busy machine included), split into
//     the save's own work from its timer to the first request (writing out
//     the HTML, the message) and the bridge traffic (one batch carrying the
//     whole HTML once: the chapter's UPDATE over the revision it was based
//     on, the words written and the goal check; a second only when another
//     writer stored a text meanwhile). Beside it, the cost of the editor's
//     getHTML() of the whole chapter, what each pause used to write out.
//
// WebKit gives pages a clock in whole milliseconds, so single figures are
// 0, 1, 2 … ms; medians over many runs are what to read.
//
// Env: QM_APP (app binary), QM_BENCH_KEYS (keys per turn, default 15),
// QM_BENCH_TURNS (turns per side and size, default 6), QM_BENCH_WORDS
// (comma-separated sizes, default 30000,150000), QM_BENCH_SAVES (saves per
// pause timed, default 20).
import { launchApp } from './lib/app.mjs';
import { findCss, sql, useFullWindow, waitForDashboard } from './tests/frame-helpers.mjs';

const KEYS = Number(process.env.QM_BENCH_KEYS ?? 15);
const TURNS = Number(process.env.QM_BENCH_TURNS ?? 6);
const SIZES = (process.env.QM_BENCH_WORDS ?? '30000,150000').split(',').map(Number);
const SAVES = Number(process.env.QM_BENCH_SAVES ?? 20);
const PAUSE_MS = 1000;
const WORDS = ['el', 'faro', 'Zarek', 'miraba', 'el', 'mar', 'salado', 'mientras', 'la', 'niebla', 'subía', 'despacio'];

/** Paragraphs of 50 words. */
function chapterOf(words) {
  const paragraphs = [];
  for (let p = 0; p < words / 50; p++) {
    paragraphs.push(`<p>${Array.from({ length: 50 }, (_, w) => WORDS[(p + w) % WORDS.length]).join(' ')}</p>`);
  }
  return paragraphs.join('');
}

const at = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const ms = (value) => Number(value.toFixed(2));

function summary(name, samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  return { measure: name, runs: samples.length, 'median ms': ms(at(sorted, 0.5)), 'p95 ms': ms(at(sorted, 0.95)), 'max ms': ms(sorted.at(-1)) };
}

function ratio(name, editor, plain) {
  const [e, p] = [editor, plain].map((samples) => [...samples].sort((a, b) => a - b));
  return {
    measure: name,
    'median ratio': ms(at(e, 0.5) / Math.max(at(p, 0.5), 1)),
    'p95 ratio': ms(at(e, 0.95) / Math.max(at(p, 0.95), 1)),
  };
}

/** Opens a chapter of `words` words in the editor, the caret in the middle; returns the chapter's id. */
async function openChapter(app, html, words) {
  const [, novelId] = await sql(app, 'INSERT INTO novels (title) VALUES ($1)', [`Banco ${words}`]);
  const [, chapterId] = await sql(
    app,
    'INSERT INTO chapters (novel_id, title, content, word_count, order_index) VALUES ($1, $2, $3, $4, 1)',
    [novelId, 'Banco', html, words],
  );
  await sql(app, 'INSERT INTO lexicon (novel_id, word) VALUES ($1, $2)', [novelId, 'Zarek']);
  await app.driver.get(`quillmere://localhost/novelas/editor?id=${novelId}`);
  await (await findCss(app, '[data-testid=chapter-card]')).click();
  await findCss(app, '.ProseMirror');
  await app.run(`
    const editor = document.querySelector('.ProseMirror').editor;
    editor.commands.focus(Math.floor(editor.state.doc.content.size / 2));`);
  return chapterId;
}

/** The floor: the same text in a plain contenteditable, styled like the manuscript, caret in the middle. */
async function openPlainPage(plain, html, style) {
  await plain.driver.get('about:blank');
  await plain.run(
    `const [html, style] = arguments;
     document.body.style.margin = '0';
     const scroll = document.createElement('div');
     scroll.style.cssText = 'height: 100vh; overflow: auto';
     const page = document.createElement('div');
     page.className = 'ProseMirror';
     page.contentEditable = 'true';
     page.spellcheck = true;
     page.lang = 'es';
     Object.assign(page.style, style, { margin: '0 auto', outline: 'none' });
     page.innerHTML = html;
     scroll.append(page);
     document.body.append(scroll);
     page.focus();
     const middle = page.children[Math.floor(page.children.length / 2)].firstChild;
     getSelection().collapse(middle, Math.floor(middle.length / 2));
     middle.parentElement.scrollIntoView({ block: 'center' });`,
    html,
    style,
  );
}

/** The manuscript's own look, so the plain page lays out the same lines. */
function manuscriptStyle(app) {
  return app.run(`
    const style = getComputedStyle(document.querySelector('.ProseMirror'));
    const keys = ['width', 'fontFamily', 'fontSize', 'lineHeight', 'padding', 'textAlign', 'whiteSpace', 'wordWrap'];
    return Object.fromEntries(keys.map((key) => [key, style[key]]));`);
}

async function listenForKeys(app) {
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
}

async function typeTurn(app) {
  const before = await app.run('return window.__latencies.length');
  for (let i = 0; i < KEYS; i++) {
    await app.driver.actions().sendKeys(i % 8 === 7 ? ' ' : 'a').perform();
    await app.driver.wait(() => app.run('return window.__latencies.length').then((n) => n > before + i), 5000);
  }
}

async function keystrokes(editorApp, plainApp) {
  await listenForKeys(editorApp);
  await listenForKeys(plainApp);
  for (let turn = 0; turn < TURNS; turn++) {
    const order = turn % 2 === 0 ? [editorApp, plainApp] : [plainApp, editorApp];
    for (const app of order) await typeTurn(app);
  }
  return Promise.all([editorApp, plainApp].map((app) => app.run('return window.__latencies')));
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

/**
 * The editor's own save after a pause: one word typed, then the bridge
 * traffic of the save that follows, from its first request to its last
 * answer, seen on the bridge's request and answer events.
 */
async function savesPerPause(app) {
  await app.run(`
    window.__bridgeCalls = [];
    window.__lastUpdate = 0;
    // A timer due just before the editor's own pause ends fires in the task
    // before it: from there to the first request is the save's own work.
    let pause = null;
    document.querySelector('.ProseMirror').editor.on('update', () => {
      window.__lastUpdate = performance.now();
      clearTimeout(pause);
      pause = setTimeout(() => { window.__pauseFired = performance.now(); }, ${PAUSE_MS} - 1);
    });
    const started = new Map();
    document.addEventListener('quillmere:request', (event) => {
      const id = /"id":(\\d+)/.exec(event.detail.slice(0, 40))?.[1];
      started.set(id, performance.now());
    });
    document.addEventListener('quillmere:answer', (event) => {
      const id = /"id":(\\d+)/.exec(event.detail.slice(0, 40))?.[1];
      if (started.has(id)) window.__bridgeCalls.push([started.get(id), performance.now()]);
      started.delete(id);
    });`);
  const spans = [];
  const serialising = [];
  const wholes = [];
  const trips = [];
  for (let i = 0; i < SAVES; i++) {
    await app.run('window.__bridgeCalls = []');
    await app.driver.actions().sendKeys(' palabra').perform();
    // The save runs a second after the last key; it is over when nothing more comes.
    const calls = await app.driver.wait(async () => {
      const seen = await app.run('return window.__bridgeCalls');
      if (seen.length === 0) return null;
      await new Promise((resolve) => setTimeout(resolve, 400));
      const later = await app.run('return window.__bridgeCalls');
      return later.length === seen.length ? later : null;
    }, 10_000);
    const [lastUpdate, pauseFired] = await app.run('return [window.__lastUpdate, window.__pauseFired]');
    const pauseEnd = lastUpdate + PAUSE_MS;
    const first = Math.min(...calls.map(([start]) => start));
    const last = Math.max(...calls.map(([, end]) => end));
    spans.push(last - first);
    serialising.push(first - pauseFired);
    wholes.push(last - pauseEnd);
    trips.push(calls.length);
  }
  const getHtml = await app.run(`
    const editor = document.querySelector('.ProseMirror').editor;
    const samples = [];
    for (let i = 0; i < 20; i++) {
      const start = performance.now();
      editor.getHTML();
      samples.push(performance.now() - start);
    }
    return samples;`);
  return { spans, serialising, wholes, trips, getHtml };
}

const [editorApp, plainApp] = await Promise.all([launchApp(), launchApp()]);
try {
  for (const app of [editorApp, plainApp]) {
    // Building a 150,000-word page takes longer than a test's script.
    await app.driver.manage().setTimeouts({ script: 180_000 });
    await useFullWindow(app);
    await waitForDashboard(app);
  }
  await sql(editorApp, 'UPDATE settings SET daily_goal = 100000000 WHERE id = 1');
  // The host turns spell checking on only when an editor asks, which the
  // floor's window never opens: it asks here, so both sides check spelling.
  const spelling = await plainApp.invoke('plugin:window|load_spelling', { label: 'main' });
  if (!spelling.ok) throw new Error(`spelling for the plain page: ${spelling.error}`);
  const rows = [];
  const ratios = [];
  for (const words of SIZES) {
    const html = chapterOf(words);
    await openChapter(editorApp, html, words);
    await openPlainPage(plainApp, html, await manuscriptStyle(editorApp));
    const [editor, plain] = await keystrokes(editorApp, plainApp);
    rows.push(summary(`keystroke to layout, editor, ${words} words`, editor));
    rows.push(summary(`keystroke to layout, plain contenteditable, ${words} words`, plain));
    ratios.push(ratio(`keystroke, editor / plain, ${words} words`, editor, plain));
    if (words === SIZES[0]) {
      rows.push(summary(`word count, ${words} words`, await wordCountCost(editorApp)));
      const { spans, serialising, wholes, trips, getHtml } = await savesPerPause(editorApp);
      rows.push(summary(`save per pause, end of pause to stored, ${words} words`, wholes));
      rows.push(summary(`  of which from the timer to the first request (HTML written out, sent)`, serialising));
      rows.push({ ...summary(`  of which bridge calls`, spans), 'bridge calls': [...new Set(trips)].join('/') });
      rows.push(summary(`getHTML() of the whole chapter, ${words} words`, getHtml));
    }
  }
  console.log('Chapter editor against a plain contenteditable, both in the running app (WebKitGTK, 1280x800)');
  console.table(rows);
  console.table(ratios);
} finally {
  await Promise.all([editorApp.close(), plainApp.close()]);
}
