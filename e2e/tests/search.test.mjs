// The header's library search in the real window: grouped results with their
// marked snippets as the writer types, accents ignored; a chapter opened at
// its first match with every match marked; a character's sheet opened; a
// replace across a novel with one occurrence left out, undone from the
// chapter's history; and the failures: a chapter saved while the replace was
// being chosen, and an index damaged on disk while the app was closed.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { launchApp } from '../lib/app.mjs';
import { clickButton, clickElement, copyHome, findCss, select, sql, typeInto, useFullWindow, waitForDashboard } from './frame-helpers.mjs';

const WAIT = 10_000;
const SEARCH = 'input[aria-label=Buscar]';
const RESULTS = '[aria-label="Resultados de búsqueda"]';
const PANEL = '[role=dialog][aria-label="Reemplazar en El faro"]';
const FILLER = '<p>Las olas golpeaban el muelle una y otra vez.</p>'.repeat(40);
const FIRST = `${FILLER}<p>Allí sonaba la canción del faro.</p><p>Nadie olvidó aquella canción.</p>`;
const SECOND = '<p>La Canción volvió; cancionero viejo.</p>';
const REPLACE_IN_FARO = By.xpath("//section[h3[starts-with(normalize-space(.), 'El faro · Capítulos')]]//button[normalize-space(.)='Reemplazar…']");
const NOTE = 'Antes de reemplazar «canción» por «balada triste»';

async function seed(app) {
  await sql(app, `INSERT INTO novels (id, title, categories, tags) VALUES (1, 'El faro', '[]', '[]'), (2, 'La torre', '[]', '[]')`);
  await sql(
    app,
    `INSERT INTO chapters (id, novel_id, title, content, order_index, word_count) VALUES
       (1, 1, 'La partida', $1, 1, 370), (2, 1, 'El regreso', $2, 2, 5), (3, 2, 'Arena', '<p>Nada que ver.</p>', 1, 3)`,
    [FIRST, SECOND],
  );
  await sql(app, `INSERT INTO characters (id, novel_id, name, biography) VALUES (1, 2, 'Ánxel', 'Canta una canción de cuna.')`);
  await sql(app, `INSERT INTO locations (id, novel_id, name, description) VALUES (1, 2, 'Puerto Viejo', 'Donde nació la canción.')`);
}

/** Types into the header's search and waits for the answer to what was typed. */
async function searchFor(app, typed) {
  await typeInto(app, SEARCH, typed);
  return app.driver.wait(
    () =>
      app.run(
        `const results = document.querySelector(arguments[0]);
         return results?.dataset.query === arguments[1] && [...results.querySelectorAll('section')].map((group) => ({
           heading: [...group.querySelector('h3').childNodes].filter((node) => node.nodeType === Node.TEXT_NODE).map((node) => node.textContent).join(''),
           hits: [...group.querySelectorAll('[role=option]')].map((hit) => ({
             title: hit.querySelector('strong').textContent,
             marks: [...hit.querySelectorAll('mark')].map((mark) => mark.textContent),
           })),
         }));`,
        RESULTS,
        typed,
      ),
    WAIT,
    `the results for "${typed}"`,
  );
}

const hit = (app, title) =>
  findCss(app, `${RESULTS} [role=option]`).then(() =>
    app.driver.findElement(By.xpath(`//*[@role='option'][strong[normalize-space(.)='${title}']]`)),
  );

describe('library search and replace', () => {
  let app;
  const chapter = async (id) => (await select(app, 'SELECT content, word_count FROM chapters WHERE id = $1', [id]))[0];
  const snapshots = () => select(app, 'SELECT chapter_id, content, note FROM chapter_snapshots ORDER BY chapter_id');

  before(async () => {
    app = await launchApp();
    await useFullWindow(app);
    await waitForDashboard(app);
    await seed(app);
  });
  after(() => app?.close());

  test('answers as the writer types, grouped by novel and kind, accents ignored, matches marked', async () => {
    const groups = await searchFor(app, 'cancion');
    assert.deepEqual(
      groups.map((group) => group.heading).sort(),
      ['El faro · Capítulos', 'La torre · Lugares', 'La torre · Personajes'],
    );
    const chapters = groups.find((group) => group.heading === 'El faro · Capítulos');
    assert.deepEqual(chapters.hits.map((found) => found.title).sort(), ['El regreso', 'La partida']);
    for (const found of groups.flatMap((group) => group.hits)) {
      assert.ok(found.marks.length > 0, `${found.title} has a marked match`);
      for (const mark of found.marks) assert.match(mark, /^canci[oó]n/i);
    }
    // A prefix while typing, and nothing for a word no text has.
    assert.deepEqual((await searchFor(app, 'puert')).map((group) => group.heading), ['La torre · Lugares']);
    assert.deepEqual(await searchFor(app, 'zzzq'), []);
    await app.waitForText(RESULTS, 'Sin resultados');
    await searchFor(app, 'cancion');
    await app.screenshot('search-results-1280x800');
  });

  test('opens a chapter hit in the editor at its first match, every match marked', async () => {
    await clickElement(app, await hit(app, 'La partida'));
    await app.driver.wait(async () => (await app.driver.getCurrentUrl()).includes('/novelas/editor?id=1&chapter=1'), WAIT, 'the editor address');
    await app.driver.wait(async () => (await app.run("return document.querySelectorAll('.ProseMirror .search-match').length")) === 2, WAIT, 'two marked matches');
    const place = await app.driver.wait(
      () =>
        app.run(`const box = document.querySelector('.ProseMirror .search-match').getBoundingClientRect();
                 return box.top >= 0 && box.bottom <= innerHeight && { top: box.top, text: document.querySelector('.ProseMirror .search-match').textContent };`),
      WAIT,
      'the first match scrolled into view',
    );
    assert.equal(place.text, 'canción');
    // Forty paragraphs stand before it: the editor did scroll to get there.
    const editorTop = await app.run("return document.querySelector('.ProseMirror').getBoundingClientRect().top");
    assert.ok(editorTop < 0, `the manuscript's start is scrolled out of view (${editorTop})`);
    await app.screenshot('search-chapter-opened-1280x800');
  });

  test('opens a character hit on its sheet', async () => {
    await searchFor(app, 'anxel');
    await clickElement(app, await hit(app, 'Ánxel'));
    await findCss(app, '[data-testid=character-sheet][aria-label="Ánxel"]');
    assert.ok((await app.driver.getCurrentUrl()).endsWith('/personajes'), 'the address drops the chosen id');
  });

  test('replaces across a novel only where ticked, with word counts and an undoing snapshot', async () => {
    await app.driver.get('quillmere://localhost/');
    await waitForDashboard(app);
    await searchFor(app, 'canción');
    await clickElement(app, await findCss(app, RESULTS).then(() => app.driver.findElement(REPLACE_IN_FARO)));
    await findCss(app, PANEL);
    await typeInto(app, `${PANEL} input[aria-label="Reemplazar por"]`, 'balada triste');
    await clickElement(app, await app.driver.findElement(By.xpath("//label[normalize-space(.)='Palabra completa']/input")));
    const listed = () => app.run(`return [...document.querySelectorAll(arguments[0] + ' .replace-list li')].map((li) => li.textContent)`, PANEL);
    await app.driver.wait(async () => (await listed()).length === 3, WAIT, 'three whole-word occurrences');
    const items = await listed();
    assert.match(items[0], /^La partida…Allí sonaba la canción del faro/);
    assert.match(items[1], /^La partida…Nadie olvidó aquella canción/);
    assert.match(items[2], /^El regreso…La Canción volvió/);
    await clickElement(app, await app.driver.findElement(By.css(`${PANEL} .replace-list li:nth-child(2) input`)));
    await app.screenshot('search-replace-preview-1280x800');
    await clickButton(app, 'Reemplazar (2)', PANEL);
    await app.waitForText(`${PANEL} [role=status]`, '2 reemplazos hechos');

    assert.deepEqual(await chapter(1), {
      content: `${FILLER}<p>Allí sonaba la balada triste del faro.</p><p>Nadie olvidó aquella canción.</p>`,
      word_count: 371,
    });
    assert.deepEqual(await chapter(2), { content: '<p>La balada triste volvió; cancionero viejo.</p>', word_count: 6 });
    assert.deepEqual(await snapshots(), [
      { chapter_id: 1, content: FIRST, note: NOTE },
      { chapter_id: 2, content: SECOND, note: NOTE },
    ]);
    await clickButton(app, 'Cerrar', PANEL);

    // Undone from the chapter's own history, by the snapshot's name.
    await app.driver.get('quillmere://localhost/novelas/editor?id=1&chapter=2');
    await app.waitForText('.ProseMirror', 'La balada triste volvió');
    await clickElement(app, await findCss(app, 'button[aria-label="Historial de Versiones"]'));
    await app.waitForText('[data-testid=history-panel]', NOTE);
    await app.run("document.querySelector('[data-testid=snapshot] button[aria-label=\"Restaurar versión\"]').click()");
    await clickButton(app, 'Restaurar');
    await app.driver.wait(async () => (await chapter(2)).content === SECOND, WAIT, 'the chapter restored');
    assert.equal((await chapter(2)).word_count, 5);
  });

  test('changes nothing when a chapter was saved while the replace was being chosen', async () => {
    await app.driver.get('quillmere://localhost/');
    await waitForDashboard(app);
    await searchFor(app, 'canción');
    await clickElement(app, await findCss(app, RESULTS).then(() => app.driver.findElement(REPLACE_IN_FARO)));
    await typeInto(app, `${PANEL} input[aria-label="Reemplazar por"]`, 'copla');
    await app.driver.wait(
      async () => (await app.run(`return document.querySelectorAll(arguments[0] + ' .replace-list li').length`, PANEL)) === 2,
      WAIT,
      'the two occurrences left',
    );
    // Another save of the first chapter lands after the list was made.
    const saved = `${FILLER}<p>Nadie olvidó aquella canción, dijo.</p>`;
    await sql(app, 'UPDATE chapters SET content = $1, word_count = 366, revision = revision + 1 WHERE id = 1', [saved]);
    const before = { second: await chapter(2), snapshots: await snapshots() };
    await clickButton(app, 'Reemplazar (2)', PANEL);
    await app.waitForText(`${PANEL} [role=status]`, 'No se pudo reemplazar: nada ha cambiado.');
    assert.deepEqual(await chapter(1), { content: saved, word_count: 366 });
    assert.deepEqual({ second: await chapter(2), snapshots: await snapshots() }, before);
    await app.screenshot('search-replace-refused-1280x800');
  });
});

describe('library search over an index damaged while the app was closed', () => {
  let app;
  after(() => app?.close());

  test('answers again once the index is built anew', async () => {
    app = await launchApp();
    await useFullWindow(app);
    await waitForDashboard(app);
    await seed(app);
    assert.equal((await searchFor(app, 'cancion')).length, 3);
    const kept = mkdtempSync(path.join(tmpdir(), 'qm-e2e-search-'));
    try {
      copyHome(app.home, kept);
      await app.close();
      app = null;
      // The index's pages lost, all but its structure record, as a bad disk block would leave them.
      const database = path.join(kept, '.config', 'com.quillmere.app', 'quillmere.db');
      const damage = spawnSync('sqlite3', [database, 'DELETE FROM search_index_data WHERE id > 10'], { encoding: 'utf8' });
      assert.equal(damage.status, 0, damage.stderr);
      const broken = spawnSync('sqlite3', [database, `SELECT count(*) FROM search_index WHERE search_index MATCH 'cancion'`], { encoding: 'utf8' });
      assert.match(broken.stderr, /malformed/, `the index is damaged before the start: ${broken.stdout}`);
      app = await launchApp({ prepareHome: (dirs) => copyHome(kept, dirs.home) });
    } finally {
      rmSync(kept, { recursive: true, force: true });
    }
    await useFullWindow(app);
    await waitForDashboard(app);
    const groups = await searchFor(app, 'cancion');
    assert.deepEqual(
      groups.map((group) => group.heading).sort(),
      ['El faro · Capítulos', 'La torre · Lugares', 'La torre · Personajes'],
    );
    // And it follows writes from then on.
    await sql(app, `INSERT INTO notes (novel_id, title, content) VALUES (1, 'Idea', 'Otra canción')`);
    assert.deepEqual((await searchFor(app, 'idea')).map((group) => group.heading), ['El faro · Notas']);
  });
});
