// Benchmark (not a test: nothing passes or fails): a world of 500 locations,
// 200 factions and 1,000 timeline events in the real window. For each module
// page, the time from the click on its card in the module index to its first
// screen of cards (a list shows 60 cards and adds 60 more as the writer
// scrolls near its end), the time those next 60 take, and the time one search
// keystroke takes to filter the list; all on the page's clock, layout included.
//
// Env: QM_APP (app binary), QM_BENCH_ROUNDS (openings per page, default 5).
import { launchApp } from '../lib/app.mjs';

const ROUNDS = Number(process.env.QM_BENCH_ROUNDS ?? 5);
const DB = 'sqlite:quillmere.db';

async function execute(app, query, values = []) {
  const answer = await app.invoke('plugin:sql|execute', { db: DB, query, values });
  if (!answer.ok) throw new Error(`${query}: ${answer.error}`);
}

async function seed(app) {
  await execute(app, "INSERT INTO novels (id, title, saga, categories, tags) VALUES (1, 'Uno', 'Saga', '[]', '[]'), (2, 'Dos', 'Saga', '[]', '[]')");
  const series = (count) => `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${count})`;
  await execute(app, `${series(50)} INSERT INTO characters (novel_id, name, secondary_novels) SELECT 1, 'Personaje ' || i, '[2]' FROM n`);
  await execute(
    app,
    `${series(500)} INSERT INTO locations (novel_id, name, type, description, parent_id, metadata, secondary_novels)
     SELECT 1, 'Lugar ' || printf('%03d', i), 'Ciudad', 'Calles de piedra y niebla.', CASE WHEN i > 1 THEN i / 2 END,
            json_object('geography', json_object('climate', 'Árido', 'resources_radar', json_object('natural', 50, 'safety', 50, 'tech', 50, 'population', i % 100)),
                        'society', json_object('faction_id', (i % 200) + 1)), '[]' FROM n`,
  );
  await execute(
    app,
    `${series(200)} INSERT INTO factions (novel_id, name, type, description, motto, metadata, secondary_novels)
     SELECT 2, 'Facción ' || printf('%03d', i), 'Gremio', 'Un gremio antiguo.', 'Lema',
            json_object('colors', json_object('primary', '#ef4444'), 'power', json_object('military', i % 11, 'political', 5, 'economic', 5, 'social', 5),
                        'relations', json_object('allies', json_array(json_object('id', (i % 200) + 1, 'type', 'Alianza')))), '[]' FROM n`,
  );
  await execute(
    app,
    `${series(1000)} INSERT INTO timeline_events (novel_id, title, event_date, type, description, image, metadata, secondary_novels)
     SELECT 1, 'Evento ' || i, 'Año ' || i, CASE WHEN i % 25 = 0 THEN 'Nacimiento' ELSE 'Batalla' END, 'Hechos.', '',
            json_object('sort_date', (i * 37) % 1000, 'participants', json_array((i % 50) + 1), 'locations', json_array((i % 500) + 1),
                        'factions', CASE WHEN i % 3 = 0 THEN json_array((i % 200) + 1) ELSE json_array() END), '[]' FROM n`,
  );
}

/**
 * Clicks the element, or types `text` into it, and resolves with the ms until
 * `css` matches `count` elements (layout included).
 */
const TIME_UNTIL = `
  const [element, css, count, text] = arguments;
  return new Promise((resolve) => {
    const start = performance.now();
    if (text === undefined) element.click();
    else {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(element, text);
      element.dispatchEvent(new Event('input', { bubbles: true }));
    }
    const check = () => {
      if (document.querySelectorAll(css).length === count) {
        document.body.getBoundingClientRect();
        resolve(performance.now() - start);
      } else setTimeout(check, 1);
    };
    check();
  });`;

/** Scrolls to the end of the shown cards; resolves with the ms until the next part is in the page. */
const TIME_MORE = `
  const [css, count] = arguments;
  return new Promise((resolve) => {
    const start = performance.now();
    document.querySelector('[data-testid=list-more]')?.scrollIntoView();
    const check = () => {
      if (document.querySelectorAll(css).length >= count) {
        document.body.getBoundingClientRect();
        resolve(performance.now() - start);
      } else setTimeout(check, 1);
    };
    check();
  });`;

const FIRST_SCREEN = 60;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const PAGES = [
  ['locations', 'location-card', 500, 'Buscar reino, sector, ciudad...', 'Lugar 49', 10],
  ['factions', 'faction-card', 200, 'Buscar organización o tipo...', 'Facción 19', 10],
  ['history', 'timeline-event', 1000, 'Buscar evento...', 'Evento 99', 11],
];

const app = await launchApp();
try {
  await app.waitForText('[data-testid=dashboard]', 'Bienvenido', { timeout: 30_000 });
  await seed(app);
  await app.driver.get('quillmere://localhost/worldbuilding?novelId=1');
  await app.waitForText('[data-testid=module-index]', 'Enciclopedia del Mundo', { timeout: 30_000 });
  const rows = [];
  for (const [module, card, count, placeholder, search, found] of PAGES) {
    const opens = [];
    const more = [];
    const searches = [];
    for (let round = 0; round < ROUNDS; round++) {
      const button = await app.driver.findElement({ css: `[data-testid=module-${module}]` });
      opens.push(await app.run(TIME_UNTIL, button, `[data-testid=${card}]`, Math.min(count, FIRST_SCREEN)));
      if (count > FIRST_SCREEN) more.push(await app.run(TIME_MORE, `[data-testid=${card}]`, 2 * FIRST_SCREEN));
      const input = await app.driver.findElement({ css: `input[placeholder="${placeholder}"]` });
      searches.push(await app.run(TIME_UNTIL, input, `[data-testid=${card}]`, found, search));
      const back = await app.driver.findElement({ xpath: "//*[contains(@class,'wb-page')]//button[normalize-space(.)='Volver']" });
      await app.run(TIME_UNTIL, back, '[data-testid=module-index]', 1);
    }
    rows.push({ page: module, cards: count, 'open median ms': Math.round(median(opens)), 'open max ms': Math.round(Math.max(...opens)), 'next 60 on scroll median ms': Math.round(median(more)), 'search median ms': Math.round(median(searches)) });
  }
  console.table(rows);
} finally {
  await app.close();
}
