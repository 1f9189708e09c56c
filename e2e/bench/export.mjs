// Benchmark (not a test: nothing passes or fails): exporting a novel of
// 150,000 words in 60 chapters as EPUB, Word and PDF in the real window,
// beside pandoc turning the same chapters' HTML into EPUB and Word in the
// same run.
//
// The window's figure runs from the click on "Comenzar Exportación" to the
// finished file in Downloads (building, hand-off and the host's download).
// pandoc's runs from its start to its exit, reading one HTML file that holds
// every chapter under its heading.
//
// Env: QM_APP (app binary), QM_BENCH_ROUNDS (exports per format, default 3).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchApp } from '../lib/app.mjs';
import { waitFor } from '../lib/processes.mjs';
import { byText, click, clickButton, clickElement, findCss, navigate, sql, useFullWindow, waitForDashboard, waitForGone } from '../tests/frame-helpers.mjs';

const ROUNDS = Number(process.env.QM_BENCH_ROUNDS ?? 3);
const CHAPTERS = 60;
const WORDS_PER_CHAPTER = 2500;
const TITLE = 'Novela de prueba';

const WORDS = (
  'la niebla cubría el puerto cuando ella volvió al faro sin decir nada porque nadie esperaba que regresara aquella noche de ' +
  'invierno las olas golpeaban contra las rocas mientras el viejo guardián encendía la lámpara y miraba hacia el horizonte ' +
  'oscuro donde los barcos pesqueros luchaban por volver a casa antes del amanecer con sus redes vacías y los hombres cansados ' +
  'hablaban en voz baja de tormentas antiguas de naufragios olvidados y de una mujer que caminaba sola por la orilla'
).split(' ');

/** A chapter of `words` words in paragraphs of about 100, some of them in italics; words drawn by a fixed generator. */
function chapterHtml(seed, words) {
  const paragraphs = [];
  let state = seed;
  const nextWord = () => {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    return WORDS[(state >>> 8) % WORDS.length];
  };
  for (let written = 0; written < words; written += 100) {
    const text = [];
    for (let word = 0; word < Math.min(100, words - written); word++) text.push(nextWord());
    text[3] = `<em>${text[3]}</em>`;
    paragraphs.push(`<p>${text.join(' ')}.</p>`);
    if (written === 1200) paragraphs.push('<hr>');
  }
  return paragraphs.join('');
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;

function timePandoc(input, format, output) {
  const start = process.hrtime.bigint();
  execFileSync('pandoc', ['-f', 'html', '-t', format, '-o', output, input], { stdio: 'ignore' });
  return Number(process.hrtime.bigint() - start) / 1e6;
}

/** Waits for a new file in Downloads whose size has stopped changing; returns its name. */
async function newDownload(app, before) {
  let last = null;
  return waitFor(
    () => {
      const added = readdirSync(app.downloads).filter((name) => !before.has(name) && !name.endsWith('.part') && !name.startsWith('.'));
      if (added.length === 0) return null;
      const size = statSync(path.join(app.downloads, added[0])).size;
      const done = size > 0 && last === size;
      last = size;
      return done ? added[0] : null;
    },
    { timeout: 300_000, interval: 10, message: 'the export in Downloads' },
  );
}

async function timeWindowExport(app, format, layout) {
  await clickElement(app, await findCss(app, `[aria-label="Opciones de ${TITLE}"]`));
  await click(app, byText('Exportar', 'button'));
  await clickElement(app, await findCss(app, `[data-testid=export-dialog] [data-format=${format}]`));
  if (layout) await clickElement(app, await findCss(app, `[data-testid=export-dialog] [data-layout=${layout}]`));
  const before = new Set(readdirSync(app.downloads));
  const start = Date.now();
  await clickButton(app, 'Comenzar Exportación', '[data-testid=export-dialog]');
  const name = await newDownload(app, before);
  const elapsed = Date.now() - start;
  await waitForGone(app, '[data-testid=export-dialog]');
  return { elapsed, name };
}

const work = mkdtempSync(path.join(tmpdir(), 'qm-bench-export-'));
const app = await launchApp();
try {
  await useFullWindow(app);
  await waitForDashboard(app);
  const [, novelId] = await sql(app, `INSERT INTO novels (title, categories, tags) VALUES ($1, '[]', '[]')`, [TITLE]);
  const htmlParts = [];
  for (let chapter = 1; chapter <= CHAPTERS; chapter++) {
    const content = chapterHtml(chapter, WORDS_PER_CHAPTER);
    await sql(app, 'INSERT INTO chapters (novel_id, title, content, order_index, word_count) VALUES ($1, $2, $3, $4, $5)', [
      novelId,
      `Capítulo ${chapter}`,
      content,
      chapter,
      WORDS_PER_CHAPTER,
    ]);
    htmlParts.push(`<h1>Capítulo ${chapter}</h1>${content}`);
  }
  const html = path.join(work, 'novela.html');
  writeFileSync(html, `<!DOCTYPE html><html lang="es"><head><meta charset="utf-8"><title>${TITLE}</title></head><body>${htmlParts.join('\n')}</body></html>`);

  // From the library: the workspace would first load all 60 chapters for its own list.
  await navigate(app, 'Mis Novelas');

  const rows = [];
  for (const [format, pandocFormat, layout] of [
    ['epub', 'epub', null],
    ['docx', 'docx', 'letter'],
    ['pdf', null, 'letter'],
  ]) {
    const windowTimes = [];
    const pandocTimes = [];
    let size = 0;
    for (let round = 0; round < ROUNDS; round++) {
      const { elapsed, name } = await timeWindowExport(app, format, layout);
      windowTimes.push(elapsed);
      size = statSync(path.join(app.downloads, name)).size;
      if (pandocFormat) pandocTimes.push(timePandoc(html, pandocFormat, path.join(work, `pandoc-${round}.${pandocFormat}`)));
    }
    const windowMedian = median(windowTimes);
    const pandocMedian = pandocFormat ? median(pandocTimes) : null;
    rows.push({
      format,
      window: seconds(windowMedian),
      pandoc: pandocMedian === null ? '—' : seconds(pandocMedian),
      ratio: pandocMedian === null ? '—' : (windowMedian / pandocMedian).toFixed(2),
      'file size': `${(size / 1e6).toFixed(1)} MB`,
      runs: windowTimes.map((ms) => (ms / 1000).toFixed(2)).join(' / '),
    });
  }
  console.log(`Export of ${CHAPTERS} chapters, ${(CHAPTERS * WORDS_PER_CHAPTER).toLocaleString('en')} words; median of ${ROUNDS} rounds`);
  console.table(rows);
  console.log(`load average at the end: ${execFileSync('cat', ['/proc/loadavg'], { encoding: 'utf8' }).trim()}`);
} finally {
  await app.close();
  rmSync(work, { recursive: true, force: true });
}
