// Benchmark (nothing here passes or fails): where one keystroke's time goes
// in the chapter editor, beside a plain contenteditable in the same page.
//
// The page types through the engine's own editing command
// (`execCommand('insertText')`, the path a key takes after keydown) so the
// sides can take turns every few keys without WebDriver in between, and
// splits each key into:
//   insertion  the engine inserting the character (input event included);
//   flush      ProseMirror reading the changed DOM, of which "dispatch" is
//              the transaction (state, plugins, TipTap's events, React) and
//              "view" the view update inside it;
//   total      to the next task, after forcing style and layout.
// The plain side is a fixed layer over the app holding the same HTML, styled
// like the manuscript, spell checking on. Variants of the editor side:
//   editor      as shipped;
//   no-lexicon  the lexicon's marks removed (no decorations in the text);
//   contained   `contain: content` on the text, `contain: size layout` on
//               its scroll box (the layout of a keystroke kept inside them).
// Variants of the plain side, each a layer of its own that adds one trait of
// the editor's text to the plain page:
//   plain           as above;
//   plain-observer  a mutation observer over the whole text, as ProseMirror
//                   keeps one (records taken in a microtask, nothing done);
//   plain-marks     every lexicon word in a span with the marks' class,
//                   title and spellcheck="false", splitting the text nodes;
//   plain-ligatures ProseMirror's ligature settings (none, "liga" 0);
//   plain-normal    white-space: normal instead of the editor's own setting.
//
// `cd e2e && QM_APP=../build/quillmere node bench/editor-split.mjs`
// Env: QM_BENCH_WORDS (chapter size, default 30000), QM_BENCH_BLOCKS (turns
// of 6 measured keys per side, default 10), QM_BENCH_VARIANTS (editor sides,
// default editor,no-lexicon,contained), QM_BENCH_PLAIN (plain sides beside
// the plain page itself, e.g. plain-observer,plain-marks).
import { launchApp } from '../lib/app.mjs';
import { findCss, sql, useFullWindow, waitForDashboard } from '../tests/frame-helpers.mjs';

const WORDS = Number(process.env.QM_BENCH_WORDS ?? 30000);
const BLOCKS = Number(process.env.QM_BENCH_BLOCKS ?? 10);
const VARIANTS = (process.env.QM_BENCH_VARIANTS ?? 'editor,no-lexicon,contained').split(',').filter(Boolean);
// The plain page as it is is always measured: every ratio is against it.
const PLAIN = ['plain', ...(process.env.QM_BENCH_PLAIN ?? '').split(',').filter((side) => side && side !== 'plain')];
const VOCABULARY = ['el', 'faro', 'Zarek', 'miraba', 'el', 'mar', 'salado', 'mientras', 'la', 'niebla', 'subía', 'despacio'];

/** Paragraphs of 50 words, as in bench-editor.mjs. */
const chapterOf = (words) =>
  Array.from({ length: words / 50 }, (_, p) => `<p>${Array.from({ length: 50 }, (_, w) => VOCABULARY[(p + w) % VOCABULARY.length]).join(' ')}</p>`).join('');

// Runs in the page: the turns, returning the samples per side and part.
const IN_PAGE = `
  const [html, sides, blocks] = arguments;
  const done = arguments[arguments.length - 1];
  const dom = document.querySelector('.ProseMirror');
  const editor = dom.editor;
  const view = editor.view;
  const style = document.createElement('style');
  document.head.append(style);
  const look = getComputedStyle(dom);
  const lexiconTitle = dom.querySelector('.lexicon-word')?.title ?? '';
  // One fixed layer per plain side, shown only on its turn, each built in a
  // task of its own (a page that holds its thread too long is taken for hung).
  const plainSides = {};
  const plainSideNames = sides.filter((side) => side.startsWith('plain'));
  const buildPlainSide = (side) => {
    const layer = document.createElement('div');
    layer.style.cssText = 'position: fixed; inset: 0; z-index: 100000; overflow: auto; display: none; background: #111';
    const plain = document.createElement('div');
    plain.contentEditable = 'true';
    plain.spellcheck = true;
    plain.lang = 'es';
    for (const key of ['width', 'fontFamily', 'fontSize', 'lineHeight', 'padding', 'textAlign', 'whiteSpace', 'wordWrap']) plain.style[key] = look[key];
    plain.style.margin = '0 auto';
    if (side === 'plain-ligatures') {
      plain.style.fontVariantLigatures = 'none';
      plain.style.fontFeatureSettings = '"liga" 0';
    }
    if (side === 'plain-normal') plain.style.whiteSpace = 'normal';
    plain.innerHTML = side === 'plain-marks'
      ? html.replace(/Zarek/g, '<span class="lexicon-word" title="' + lexiconTitle + '" spellcheck="false">Zarek</span>')
      : html;
    if (side === 'plain-observer') {
      const observer = new MutationObserver((records) => { layer.__records = records.length; });
      observer.observe(plain, { childList: true, characterData: true, characterDataOldValue: true, attributes: true, subtree: true });
    }
    layer.append(plain);
    document.body.append(layer);
    plainSides[side] = { layer, plain };
  };

  const CSS = { contained: '.ProseMirror { contain: content; } .editor-scroll { contain: size layout; }' };
  const lexicon = editor.state.plugins.find((plugin) => plugin.key.startsWith('lexiconHighlight')).key;
  const lexiconWords = [...editor.state.plugins.find((plugin) => plugin.key === lexicon).getState(editor.state).words];

  const spent = { flush: 0, dispatch: 0, view: 0 };
  const timed = (object, name, part) => {
    const original = object[name].bind(object);
    object[name] = (...args) => {
      const start = performance.now();
      const result = original(...args);
      spent[part] += performance.now() - start;
      return result;
    };
  };
  timed(view.domObserver, 'flush', 'flush');
  timed(view, 'dispatch', 'dispatch');
  timed(view, 'updateState', 'view');

  function use(side) {
    style.textContent = CSS[side] ?? '';
    for (const [name, { layer }] of Object.entries(plainSides)) layer.style.display = name === side ? 'block' : 'none';
    const words = side === 'no-lexicon' ? [] : lexiconWords;
    if (lexicon && words.length !== editor.state.plugins.find((plugin) => plugin.key === lexicon).getState(editor.state).words.length) {
      view.dispatch(editor.state.tr.setMeta(lexicon, words).setMeta('addToHistory', false));
    }
    if (plainSides[side]) {
      const { plain } = plainSides[side];
      plain.focus();
      const paragraph = plain.children[Math.floor(plain.children.length / 2)];
      const walker = document.createTreeWalker(paragraph, NodeFilter.SHOW_TEXT);
      let middle = walker.nextNode();
      while (middle.length < 20) middle = walker.nextNode();
      getSelection().collapse(middle, 20);
      paragraph.scrollIntoView({ block: 'center' });
    } else {
      let position = 0;
      for (let i = 0; i < Math.floor(editor.state.doc.childCount / 2); i++) position += editor.state.doc.child(i).nodeSize;
      editor.chain().focus().setTextSelection(position + 20).scrollIntoView().run();
    }
    void document.body.offsetHeight;
  }

  const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
  const samples = Object.fromEntries(sides.map((side) => [side, { total: [], insertion: [], flush: [], dispatch: [], view: [] }]));
  (async () => {
    for (const side of plainSideNames) {
      buildPlainSide(side);
      await nextTask();
    }
    for (let block = 0; block < blocks; block++) {
      for (const side of block % 2 ? [...sides].reverse() : sides) {
        use(side);
        await nextTask();
        // Laid out once in a task of its own before the keys.
        void document.body.offsetHeight;
        await nextTask();
        // Two keys to settle after the switch, then six measured.
        for (let key = 0; key < 8; key++) {
          spent.flush = spent.dispatch = spent.view = 0;
          const start = performance.now();
          document.execCommand('insertText', false, key % 6 === 5 ? ' ' : 'a');
          const inserted = performance.now();
          await nextTask();
          document.activeElement.getBoundingClientRect();
          void document.body.offsetHeight;
          const end = performance.now();
          if (key < 2) continue;
          const into = samples[side];
          into.total.push(end - start);
          into.insertion.push(inserted - start);
          into.flush.push(spent.flush);
          into.dispatch.push(spent.dispatch);
          into.view.push(spent.view);
        }
      }
    }
    use('editor');
    done(samples);
  })();`;

const at = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return Number(sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))].toFixed(1));
};

const app = await launchApp();
try {
  await app.driver.manage().setTimeouts({ script: 900_000 });
  await useFullWindow(app);
  await waitForDashboard(app);
  await sql(app, 'UPDATE settings SET daily_goal = 100000000 WHERE id = 1');
  const html = chapterOf(WORDS);
  const [, novelId] = await sql(app, 'INSERT INTO novels (title) VALUES ($1)', ['Banco']);
  await sql(app, 'INSERT INTO chapters (novel_id, title, content, word_count, order_index) VALUES ($1, $2, $3, $4, 1)', [novelId, 'Banco', html, WORDS]);
  await sql(app, 'INSERT INTO lexicon (novel_id, word) VALUES ($1, $2)', [novelId, 'Zarek']);
  await app.driver.get(`quillmere://localhost/novelas/editor?id=${novelId}`);
  // Clicked from the page: the driver's own click gives up while a long chapter is being laid out.
  await app.run('arguments[0].click()', await findCss(app, '[data-testid=chapter-card]'));
  await app.driver.wait(() => app.run("return document.querySelector('.ProseMirror')?.editor !== undefined"), 120_000);
  const samples = await app.driver.executeAsyncScript(IN_PAGE, html, [...VARIANTS, ...PLAIN], BLOCKS);
  const plainTotal = at(samples.plain.total, 0.5);
  const plainP95 = at(samples.plain.total, 0.95);
  console.log(`One keystroke at ${WORDS} words, ms (median; p95 for the total)`);
  console.table(
    Object.entries(samples).map(([side, parts]) => ({
      side,
      keys: parts.total.length,
      total: at(parts.total, 0.5),
      'total p95': at(parts.total, 0.95),
      insertion: at(parts.insertion, 0.5),
      flush: at(parts.flush, 0.5),
      dispatch: at(parts.dispatch, 0.5),
      view: at(parts.view, 0.5),
      'median / plain': Number((at(parts.total, 0.5) / Math.max(plainTotal, 1)).toFixed(2)),
      'p95 / plain': Number((at(parts.total, 0.95) / Math.max(plainP95, 1)).toFixed(2)),
    })),
  );
} finally {
  await app.close();
}
