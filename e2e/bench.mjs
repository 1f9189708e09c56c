// Benchmarks of the running app (not tests: nothing here passes or fails).
//
//  1. Start-up: from the WebDriver new-session request (the moment the driver
//     spawns the app process) to
//       - the session being ready (app up, automation connected),
//       - the page's first contentful paint (the page's own Paint Timing
//         entry, placed on the wall clock through performance.timeOrigin),
//       - #app-version showing the version from the host (seen by polling
//         over WebDriver, so it includes one poll's round trip).
//  2. Round trip of a one-row "plugin:sql|select" issued from the page:
//     1,000 sequential calls, each timed with performance.now() in the page.
//     WebKit gives pages a clock in whole milliseconds, so one call's time is
//     0, 1 or 2 ms; the table therefore also shows the same run cut into
//     blocks of ten calls (a tenth of a millisecond per call), and the mean
//     over the whole run.
//  3. For comparison, the same select in process through the dispatcher
//     (the C++ benchmark build/sql_select_bench), when it is built.
//  4. The floor: a bare WebKitGTK window whose script message handler echoes
//     each message (build/bridge_echo), driven the same way, with a message
//     of the same length as the select's. The app and the echo run side by
//     side and take turns, block by block, so both see the same machine; the
//     table gives each one's median time per call and their ratio. For this
//     the app shows a page of its own origin without the UI (its style sheet,
//     shown as text: the bridge is injected, nothing else runs), as idle as
//     the echo's page; the dashboard's own work would otherwise be timed too.
//
// Env: QM_APP (app binary), QM_BENCH_STARTS (start-ups to measure, default 5),
// QM_SQL_BENCH (the C++ benchmark binary, default ../build/sql_select_bench),
// QM_ECHO (the echo program, default bridge_echo beside QM_APP),
// QM_BENCH_ROUNDS (turns each of the app and the echo take, default 10).
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchApp } from './lib/app.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const STARTS = Number(process.env.QM_BENCH_STARTS ?? 5);
const SELECT_CALLS = 1000;
const WARM_UP_CALLS = 50;
const BLOCK = 10;
const DB = 'sqlite:quillmere.db';
const ROUNDS = Number(process.env.QM_BENCH_ROUNDS ?? 10);
const ROUND_CALLS = 200;
const SELECT = { db: DB, query: 'SELECT * FROM t WHERE id = 1', values: [] };

function percentile(values, fraction) {
  const sorted = [...values].sort((a, b) => a - b);
  const rank = Math.min(sorted.length - 1, Math.max(0, Math.ceil(fraction * sorted.length) - 1));
  return sorted[rank];
}

const median = (values) => percentile(values, 0.5);

async function measureStart() {
  const app = await launchApp({ waitForLoad: false });
  try {
    const { sessionRequestedAt, sessionReadyAt } = app.timing;
    await app.waitForText('#app-version', '1.0.0', { timeout: 30_000, interval: 0 });
    const versionShownAt = Date.now();
    const paint = await app.run(`
      const entry = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
      return entry ? performance.timeOrigin + entry.startTime : null;`);
    return {
      session: sessionReadyAt - sessionRequestedAt,
      firstPaint: paint === null ? null : paint - sessionRequestedAt,
      version: versionShownAt - sessionRequestedAt,
    };
  } finally {
    await app.close();
  }
}

/** The app with a one-row table, ready for the select. */
async function launchSelectApp() {
  const app = await launchApp();
  await app.driver.manage().setTimeouts({ script: 120_000 });
  const setup = [
    ['plugin:sql|load', { db: DB }],
    ['plugin:sql|execute', { db: DB, query: 'CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, daily_goal INTEGER)', values: [] }],
    ['plugin:sql|execute', { db: DB, query: "INSERT INTO t VALUES (1, 'Escritor', 1000)", values: [] }],
  ];
  for (const [command, args] of setup) {
    const answer = await app.invoke(command, args);
    if (!answer.ok) throw new Error(`${command} failed: ${answer.error}`);
  }
  return app;
}

/** The bare echo program, launched like the app. */
async function launchEcho() {
  const binary = path.resolve(
    HERE,
    process.env.QM_ECHO ?? path.join(path.dirname(process.env.QM_APP ?? '../build/quillmere'), 'bridge_echo'),
  );
  if (!existsSync(binary)) return null;
  const app = process.env.QM_APP;
  process.env.QM_APP = binary; // launchApp starts whatever QM_APP names
  try {
    const echo = await launchApp();
    await echo.driver.manage().setTimeouts({ script: 120_000 });
    return echo;
  } finally {
    if (app === undefined) delete process.env.QM_APP;
    else process.env.QM_APP = app;
  }
}

/**
 * `calls` sequential selects from the page; one clock reading at each call
 * boundary (marks[i] .. marks[i + 1] is call i).
 */
async function timeSelects(app, calls, warmUp, command = 'plugin:sql|select') {
  const result = await app.driver.executeAsyncScript(
    `const [command, args, calls, warmUp, done] = arguments;
     const { invoke } = window.__QUILLMERE__;
     (async () => {
       for (let i = 0; i < warmUp; i += 1) await invoke(command, args);
       const marks = [performance.now()];
       let rows;
       for (let i = 0; i < calls; i += 1) {
         rows = await invoke(command, args);
         marks.push(performance.now());
       }
       // Serialised here: the trip back over WebDriver does not keep key order.
       return { marks, rows: JSON.stringify(rows) };
     })().then(done, (error) => done({ error: String(error) }));`,
    command,
    command === 'plugin:sql|select' ? SELECT : {},
    calls,
    warmUp,
  );
  if (result.error) throw new Error(`${command} failed: ${result.error}`);
  const expected =
    command === 'plugin:sql|select' ? JSON.stringify([{ id: 1, name: 'Escritor', daily_goal: 1000 }]) : '"1.0.0"';
  if (result.rows !== expected) throw new Error(`unexpected rows ${result.rows}`);
  return result.marks;
}

/** The same for the echo, with a message as long as the bridge's select message. */
async function timeEchoes(echo, calls, warmUp) {
  const message = JSON.stringify({ id: 1000, cmd: 'plugin:sql|select', args: SELECT, headers: {} });
  return echo.driver.executeAsyncScript(
    `const [message, calls, warmUp, done] = arguments;
     const handler = window.webkit.messageHandlers.echo;
     (async () => {
       for (let i = 0; i < warmUp; i += 1) await handler.postMessage(message);
       const marks = [performance.now()];
       for (let i = 0; i < calls; i += 1) {
         await handler.postMessage(message);
         marks.push(performance.now());
       }
       return marks;
     })().then(done, (error) => done({ error: String(error) }));`,
    message,
    calls,
    warmUp,
  );
}

const perCall = (marks) => ((marks.at(-1) - marks[0]) * 1000) / (marks.length - 1); // µs

/**
 * Turns of ROUND_CALLS calls, the app and the echo alternating (and
 * alternating who goes first). The app also answers "plugin:app|version",
 * which goes through the same bridge and dispatcher but reads no database.
 */
async function measureRoundTrips(app, echo) {
  const appRounds = [];
  const versionRounds = [];
  const echoRounds = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    const turns = [
      async () => {
        appRounds.push(perCall(await timeSelects(app, ROUND_CALLS, 20)));
        versionRounds.push(perCall(await timeSelects(app, ROUND_CALLS, 20, 'plugin:app|version')));
      },
      async () => echo && echoRounds.push(perCall(await timeEchoes(echo, ROUND_CALLS, 20))),
    ];
    if (round % 2 === 1) turns.reverse();
    for (const turn of turns) await turn();
  }
  return { appRounds, versionRounds, echoRounds };
}

/** The in-process figure, in microseconds, or a reason why there is none. */
function inProcessSelect() {
  const binary = path.resolve(HERE, process.env.QM_SQL_BENCH ?? '../build/sql_select_bench');
  if (!existsSync(binary)) return { note: `not built (${binary})` };
  const output = execFileSync(binary, ['--benchmark_format=json'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const runs = JSON.parse(output).benchmarks;
  // With repetitions it reports mean and median aggregates; without, one run.
  const pick = (name) => runs.find((run) => run.aggregate_name === name) ?? runs[0];
  const perUnit = { ns: 0.001, us: 1, ms: 1000, s: 1e6 };
  const micros = (run) => run.real_time * perUnit[run.time_unit];
  return { median: micros(pick('median')), mean: micros(pick('mean')) };
}

function printTable(title, rows) {
  const widths = rows[0].map((_, column) => Math.max(...rows.map((row) => String(row[column]).length)));
  const line = (row) => row.map((cell, column) => String(cell).padEnd(widths[column])).join('  ');
  console.log(`\n${title}`);
  console.log(line(rows[0]));
  console.log(widths.map((width) => '-'.repeat(width)).join('  '));
  for (const row of rows.slice(1)) console.log(line(row));
}

const ms = (value) => (value === null || value === undefined ? 'n/a' : `${value.toFixed(1)} ms`);
const us = (value) => (value === null || value === undefined ? 'n/a' : `${value.toFixed(1)} µs`);

async function main() {
  const starts = [];
  for (let i = 0; i < STARTS; i += 1) starts.push(await measureStart());
  const column = (key) => starts.map((start) => start[key]).filter((value) => value !== null);
  const startRow = (label, key) => {
    const values = column(key);
    return [label, values.length ? ms(median(values)) : 'n/a', values.length ? ms(Math.max(...values)) : 'n/a', `${values.length}/${STARTS}`];
  };
  printTable(`Start-up, from the new-session request (app process spawned), ${STARTS} launches`, [
    ['until', 'median', 'max', 'samples'],
    startRow('WebDriver session ready', 'session'),
    startRow('first contentful paint (page timing)', 'firstPaint'),
    startRow('#app-version shows 1.0.0 (polled)', 'version'),
  ]);

  const app = await launchSelectApp();
  const echo = await launchEcho();
  let marks;
  let rounds;
  try {
    marks = await timeSelects(app, SELECT_CALLS, WARM_UP_CALLS);
    await app.driver.get(await app.run('return document.querySelector("link[rel=stylesheet]").href'));
    if ((await app.run('return typeof window.__QUILLMERE__')) !== 'object') throw new Error('no bridge on the quiet page');
    rounds = await measureRoundTrips(app, echo);
  } finally {
    await Promise.all([app.close(), echo?.close()]);
  }
  const span = (from, to) => (marks[to] - marks[from]) * 1000; // µs
  const calls = marks.slice(1).map((_, i) => span(i, i + 1));
  const perCallInBlocks = [];
  for (let i = 0; i + BLOCK <= SELECT_CALLS; i += BLOCK) perCallInBlocks.push(span(i, i + BLOCK) / BLOCK);
  const inProcess = inProcessSelect();
  printTable(`One-row "plugin:sql|select", ${SELECT_CALLS} sequential calls after ${WARM_UP_CALLS} warm-up calls`, [
    ['path', 'median', 'p99', 'mean'],
    ['from the page, per call (1 ms clock)', us(median(calls)), us(percentile(calls, 0.99)), us(span(0, SELECT_CALLS) / SELECT_CALLS)],
    [`from the page, per call in blocks of ${BLOCK}`, us(median(perCallInBlocks)), us(percentile(perCallInBlocks, 0.99)), ''],
    inProcess.note
      ? ['in process, dispatcher only (sql_select_bench)', inProcess.note, '', '']
      : ['in process, dispatcher only (sql_select_bench)', us(inProcess.median), 'n/a', us(inProcess.mean)],
  ]);

  const { appRounds, versionRounds, echoRounds } = rounds;
  const range = (values) => `${us(Math.min(...values))} – ${us(Math.max(...values))}`;
  const rows = [
    ['path', 'median per call', 'range of turns'],
    ['app: select through the bridge', us(median(appRounds)), range(appRounds)],
    ['app: version through the bridge (no database)', us(median(versionRounds)), range(versionRounds)],
  ];
  if (echoRounds.length) {
    rows.push(['bare WebKitGTK echo (bridge_echo)', us(median(echoRounds)), range(echoRounds)]);
    const ratio = (values) => `${(median(values) / median(echoRounds)).toFixed(2)}×`;
    rows.push(['ratio select / echo', ratio(appRounds), '']);
    rows.push(['ratio version / echo', ratio(versionRounds), '']);
  } else {
    rows.push(['bare WebKitGTK echo (bridge_echo)', 'not built', '']);
  }
  printTable(`Page-to-host round trip: ${ROUNDS} turns each of ${ROUND_CALLS} calls, app and echo alternating`, rows);
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
