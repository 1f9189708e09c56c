// Benchmark (not a test: nothing passes or fails): time from the start of the
// app to the dashboard's first figures, with an empty library and with 200
// novels holding 5,000 chapters.
//
// Each start is a fresh launch on a copy of a prepared HOME. Two figures per
// start:
//   - from the WebDriver new-session request (the moment the driver spawns
//     the app) to the dashboard's first content;
//   - from the page's own time origin (navigation start) to the same moment,
//     which leaves out process start and the automation handshake.
// The dashboard sets the user-timing mark "quillmere:dashboard-shown" when its
// first load has finished and its figures are on screen.
//
// Env: QM_APP (app binary), QM_BENCH_STARTS (starts per library, default 5).
import { cpSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchApp } from '../lib/app.mjs';
import { waitFor } from '../lib/processes.mjs';

const STARTS = Number(process.env.QM_BENCH_STARTS ?? 5);
const DB = 'sqlite:quillmere.db';
const MARK = 'quillmere:dashboard-shown';

const LIBRARIES = [
  { name: 'empty library', novels: 0, chapters: 0 },
  { name: '200 novels, 5,000 chapters', novels: 200, chapters: 5000 },
];

function copyHome(from, to) {
  for (const entry of readdirSync(from)) {
    if (entry !== '.runtime') cpSync(path.join(from, entry), path.join(to, entry), { recursive: true });
  }
}

async function execute(app, query, values = []) {
  const answer = await app.invoke('plugin:sql|execute', { db: DB, query, values });
  if (!answer.ok) throw new Error(`${query}: ${answer.error}`);
}

/** The time of the dashboard mark on the page's clock, once it is there. */
function dashboardMark(app) {
  return waitFor(
    () => app.run(`const [mark] = performance.getEntriesByName(${JSON.stringify(MARK)}); return mark ? { at: mark.startTime, origin: performance.timeOrigin } : null;`),
    { timeout: 60_000, interval: 5, message: 'the dashboard to show its figures' },
  );
}

/** Starts the app once, fills its database and keeps a copy of its HOME. */
async function prepareHome({ novels, chapters }) {
  const saved = mkdtempSync(path.join(tmpdir(), 'qm-bench-home-'));
  const app = await launchApp();
  try {
    await dashboardMark(app);
    if (novels > 0) {
      await execute(
        app,
        `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
         INSERT INTO novels (title, description, categories, tags, saga)
         SELECT 'Novela ' || i, 'Una historia de prueba número ' || i, '["Fantasía","Drama"]', '["prueba"]',
                CASE WHEN i % 4 = 0 THEN 'Saga ' || (i % 10) ELSE NULL END
         FROM n`,
        [novels],
      );
      // Chapters with some 3 KB of text each, spread over all novels.
      await execute(
        app,
        `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
         INSERT INTO chapters (novel_id, title, content, order_index, word_count)
         SELECT (i % $2) + 1, 'Capítulo ' || i, '<p>' || hex(zeroblob(1500)) || '</p>', i, 500 + (i % 1500)
         FROM n`,
        [chapters, novels],
      );
    }
    copyHome(app.home, saved);
  } finally {
    await app.close();
  }
  return saved;
}

async function measureStart(saved) {
  const app = await launchApp({ waitForLoad: false, prepareHome: ({ home }) => copyHome(saved, home) });
  try {
    const { at, origin } = await dashboardMark(app);
    return { fromLaunch: origin + at - app.timing.sessionRequestedAt, fromPage: at };
  } finally {
    await app.close();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const format = (values) =>
  `median ${median(values).toFixed(0)} ms (min ${Math.min(...values).toFixed(0)}, max ${Math.max(...values).toFixed(0)})`;

for (const library of LIBRARIES) {
  const saved = await prepareHome(library);
  try {
    const runs = [];
    for (let start = 0; start < STARTS; start++) runs.push(await measureStart(saved));
    console.log(`${library.name}, ${STARTS} starts:`);
    console.log(`  launch → dashboard figures:     ${format(runs.map((run) => run.fromLaunch))}`);
    console.log(`  page start → dashboard figures: ${format(runs.map((run) => run.fromPage))}`);
  } finally {
    rmSync(saved, { recursive: true, force: true });
  }
}
