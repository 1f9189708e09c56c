// The novel library and the dashboard in the real window: a novel's life from
// the novel dialog (with a cover file) to its deletion, and the daily goal.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { launchApp } from '../lib/app.mjs';
import {
  cardTitles,
  clickElement,
  clickButton,
  findCss,
  navigate,
  select,
  sql,
  typeInto,
  useFullWindow,
  waitForDashboard,
  waitForGone,
} from './frame-helpers.mjs';

// A 2×2 PNG, red and blue.
const COVER_PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==',
  'base64',
);

describe('the novel library', () => {
  let app;
  let coverFile;
  before(async () => {
    app = await launchApp({
      prepareHome: ({ home }) => {
        coverFile = path.join(home, 'portada.png');
        writeFileSync(coverFile, COVER_PNG);
      },
    });
    await useFullWindow(app);
    await waitForDashboard(app);
    // An older novel, so the new one has to come first.
    await sql(app, "INSERT INTO novels (title, categories, tags) VALUES ('Novela Antigua', '[]', '[]')");
  });
  after(() => app?.close());

  const openMenuOf = async (title) => {
    await clickElement(app, await findCss(app, `[aria-label="Opciones de ${title}"]`));
  };
  const novelRow = async (title) => (await select(app, 'SELECT * FROM novels WHERE title = $1', [title]))[0];

  test('creates a novel with a cover file and lists it first with its counts', async () => {
    await navigate(app, 'Mis Novelas');
    await app.waitForText('[data-testid=library]', 'Novela Antigua');
    await clickButton(app, 'Nueva Novela');
    await findCss(app, '[data-testid=novel-dialog]');
    await typeInto(app, '[data-testid=novel-dialog] input[name=title]', 'El Faro de Niebla');
    await typeInto(app, '[data-testid=novel-dialog] textarea[name=description]', 'Una isla, un faro y un secreto.');
    await clickButton(app, 'Misterio', '[data-testid=novel-dialog]');
    await typeInto(app, '[data-testid=novel-dialog] input[name=tags]', 'costa, , niebla ');
    await (await app.driver.findElement(By.css('[data-testid=novel-dialog] input[type=file]'))).sendKeys(coverFile);
    await findCss(app, '[data-testid=novel-dialog] img[alt="Vista previa de la portada"]');
    await clickButton(app, 'Crear Proyecto Literario');
    await waitForGone(app, '[data-testid=novel-dialog]');

    await app.driver.wait(async () => (await cardTitles(app))[0] === 'El Faro de Niebla', 10_000);
    assert.deepEqual(await cardTitles(app), ['El Faro de Niebla', 'Novela Antigua']);
    const row = await novelRow('El Faro de Niebla');
    assert.deepEqual([JSON.parse(row.categories), JSON.parse(row.tags), row.status], [['Misterio'], ['costa', 'niebla'], 'active']);
    const coverParts = path.relative(app.documents, row.image).split(path.sep);
    assert.deepEqual(coverParts.slice(0, 3), ['Quillmere', 'novels', String(row.id)]);
    assert.match(coverParts[3], /^cover_\d+\.png$/);
    assert.deepEqual(readFileSync(row.image), COVER_PNG, 'the cover file holds the chosen picture');
    const shownCover = await app.run(
      `return document.querySelector('[data-testid=novel-card] img').src`,
    );
    assert.match(shownCover, /^blob:/, 'the card shows the cover file');

    await sql(app, 'INSERT INTO chapters (novel_id, title, word_count) VALUES ($1, $2, $3)', [row.id, 'Uno', 1200]);
    await sql(app, 'INSERT INTO chapters (novel_id, title, word_count) VALUES ($1, $2, $3)', [row.id, 'Dos', 345]);
    await navigate(app, 'Dashboard');
    await waitForDashboard(app);
    await navigate(app, 'Mis Novelas');
    const words = await app.run('return (1545).toLocaleString()');
    const figures = await app.waitForText('[data-testid=novel-card] [data-testid=novel-figures]', 'Cap.');
    assert.equal(figures, `2 Cap.${words} palabras`);
  });

  test('edits the novel from its workspace', async () => {
    await (await findCss(app, '[data-testid=novel-card]')).click();
    await app.waitForText('[data-testid=workspace]', 'El Faro de Niebla');
    assert.match(await app.driver.getCurrentUrl(), /\/novelas\/editor\?id=\d+$/);
    assert.equal(await app.run(`return document.querySelector('.nav-item.is-active').textContent`), 'Mis Novelas');
    await clickButton(app, 'Editar Novela');
    await app.waitForText('[data-testid=novel-dialog]', 'Editar Novela');
    const tags = await app.run(`return document.querySelector('[data-testid=novel-dialog] input[name=tags]').value`);
    assert.equal(tags, 'costa, niebla');
    await typeInto(app, '[data-testid=novel-dialog] input[name=title]', 'El Faro del Norte');
    await clickButton(app, 'Terror', '[data-testid=novel-dialog]');
    await clickElement(app, await findCss(app, '[data-testid=novel-dialog] input[role=switch]'));
    await typeInto(app, '[data-testid=novel-dialog] input[name=sagaName]', 'Crónicas del Mar');
    await clickButton(app, 'Guardar Cambios');
    await app.waitForText('[data-testid=workspace]', 'El Faro del Norte');
    const row = await novelRow('El Faro del Norte');
    assert.deepEqual([JSON.parse(row.categories), row.saga], [['Misterio', 'Terror'], 'Crónicas del Mar']);
    assert.notEqual(row.updated_at, null);
  });

  test('archives the novel, which stays listed with "Desarchivar"', async () => {
    await navigate(app, 'Mis Novelas');
    await app.waitForText('[data-testid=novel-card]', 'El Faro del Norte');
    await openMenuOf('El Faro del Norte');
    await clickButton(app, 'Archivar', '.menu');
    await app.waitForText('[data-testid=confirmation-dialog]', '¿Estás seguro de querer archivar "El Faro del Norte"?');
    await clickButton(app, 'Archivar', '[data-testid=confirmation-dialog]');
    await app.driver.wait(async () => (await novelRow('El Faro del Norte')).status === 'archived', 10_000);
    assert.deepEqual(await cardTitles(app), ['El Faro del Norte', 'Novela Antigua']);
    await openMenuOf('El Faro del Norte');
    await app.waitForText('.menu', 'Desarchivar');
    await app.driver.actions().move({ x: 5, y: 5 }).press().release().perform();
  });

  test('deletes the novel with its chapters and keeps its cover file', async () => {
    const { id, image } = await novelRow('El Faro del Norte');
    await openMenuOf('El Faro del Norte');
    await clickButton(app, 'Eliminar', '.menu');
    await app.waitForText('[data-testid=confirmation-dialog]', 'Esta acción es irreversible y borrará todos los capítulos asociados.');
    await clickButton(app, 'Eliminar Permanentemente');
    await app.driver.wait(async () => (await cardTitles(app)).length === 1, 10_000);
    assert.deepEqual(await cardTitles(app), ['Novela Antigua']);
    assert.deepEqual(await select(app, 'SELECT id FROM chapters WHERE novel_id = $1', [id]), []);
    assert.ok(existsSync(image), 'image files are never deleted');
  });

  test('sets the daily goal from the dashboard', async () => {
    await navigate(app, 'Dashboard');
    await waitForDashboard(app);
    await (await findCss(app, '[aria-label="Editar meta diaria"]')).click();
    await typeInto(app, '[data-testid=daily-goal-dialog] input', '0');
    await clickButton(app, 'Establecer Meta');
    await findCss(app, '[data-testid=daily-goal-dialog]');
    await typeInto(app, '[data-testid=daily-goal-dialog] input', '1500');
    await clickButton(app, 'Establecer Meta');
    await app.waitForText('[data-testid=daily-progress]', '0 / 1500 palabras');
    const today = new Date().toISOString().slice(0, 10);
    const [settings] = await select(app, 'SELECT daily_goal FROM settings WHERE id = 1');
    const [day] = await select(app, 'SELECT goal, words_count FROM writing_stats WHERE date = $1', [today]);
    assert.deepEqual([settings.daily_goal, day], [1500, { goal: 1500, words_count: 0 }]);
  });
});
