// The world encyclopedia in the real window: a saga's world with a location
// inside another, a faction holding it, two events in the wrong order that
// trip the consistency check, and a pin on an uploaded world map, all kept
// across a restart; then ticking and unticking a book of the saga, and a
// refused write in the middle of that leaving every row as it was.
import assert from 'node:assert/strict';
import { rmSync, symlinkSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { launchApp } from '../lib/app.mjs';
import {
  byText,
  click,
  clickButton,
  clickElement,
  findCss,
  navigate,
  restartApp,
  select,
  sql,
  typeInto,
  useFullWindow,
  waitForDashboard,
  waitForGone,
} from './frame-helpers.mjs';

const LOCATION_SHEET = '[data-testid=location-sheet]';
const FACTION_SHEET = '[data-testid=faction-sheet]';
const EDITOR = '[data-testid=event-editor]';

describe('world encyclopedia', () => {
  let app;
  let mapFile;
  let oldHome = null;

  const shoot = async (name) => {
    await app.run('return new Promise((done) => setTimeout(done, 1500))');
    await app.screenshot(name);
  };
  const fieldIn = (scope, label, tag = 'select') =>
    app.driver.findElement(By.xpath(`//*[@data-testid='${scope}']//label[span[normalize-space(.)='${label}']]//${tag}`));
  const chooseOption = async (element, text) => {
    await clickElement(app, element);
    await element.findElement(By.xpath(`.//option[normalize-space(.)='${text}']`)).click();
  };
  const tab = (sheet, label) => clickButton(app, label, `${sheet} .cs-sections`);
  const openWorld = async () => {
    await app.driver.get('quillmere://localhost/worldbuilding');
    await click(app, By.xpath("//*[@data-testid='world-card'][.//*[normalize-space(.)='Crónicas del Alba']]"));
    await findCss(app, '[data-testid=module-index]');
  };
  const openModule = async (id) => {
    await click(app, By.css(`[data-testid=module-${id}]`));
  };
  const backToIndex = () => clickButton(app, 'Volver', '.wb-page');

  before(async () => {
    app = await launchApp();
    await useFullWindow(app);
    await waitForDashboard(app);
    await sql(
      app,
      `INSERT INTO novels (id, title, saga, categories, tags, updated_at) VALUES
       (1, 'Libro Uno', 'Crónicas del Alba', '[]', '[]', '2026-01-02 00:00:00'),
       (2, 'Libro Dos', 'Crónicas del Alba', '[]', '[]', '2026-01-01 00:00:00')`,
    );
    await sql(app, "INSERT INTO characters (id, novel_id, name, role, secondary_novels) VALUES (1, 1, 'Ana', 'Protagonista', '[]')");
    const png = await app.run(`
      const canvas = document.createElement('canvas');
      canvas.width = 480;
      canvas.height = 270;
      const context = canvas.getContext('2d');
      context.fillStyle = '#1d4d3a';
      context.fillRect(0, 0, 480, 270);
      context.fillStyle = '#c9a227';
      context.fillRect(120, 60, 240, 150);
      return canvas.toDataURL('image/png');`);
    mapFile = path.join(app.home, 'mapa.png');
    writeFileSync(mapFile, Buffer.from(png.split(',')[1], 'base64'));
  });
  after(async () => {
    await app?.screenshot('world-last-state').catch(() => undefined);
    await app?.close();
    if (oldHome) rmSync(oldHome, { force: true });
  });

  test('builds a world: nested locations, a faction holding one, events and a pinned map', async () => {
    await navigate(app, 'Worldbuilding');
    await findCss(app, '[data-testid=world-card]');
    await shoot('world-gallery-1280x800');
    await openWorld();
    await shoot('world-hub-1280x800');

    await openModule('locations');
    for (const name of ['Valle Alto', 'Aldea Gris']) {
      await clickButton(app, 'Nueva Ubicación');
      await typeInto(app, `${LOCATION_SHEET} input[aria-label="Nombre"]`, name);
      if (name === 'Aldea Gris') await chooseOption(await fieldIn('location-sheet', 'Ubicación Padre'), 'Valle Alto');
      await clickButton(app, 'Sincronizar Atlas', LOCATION_SHEET);
      await waitForGone(app, LOCATION_SHEET);
      await app.waitForText('[data-testid=locations-page]', name);
    }
    await shoot('world-locations-1280x800');
    await backToIndex();

    await openModule('factions');
    await clickButton(app, 'Nueva Organización');
    await typeInto(app, `${FACTION_SHEET} input[aria-label="Nombre"]`, 'Orden del Alba');
    await tab(FACTION_SHEET, 'Estructura & Poder');
    await click(app, By.xpath(`//*[@data-testid='faction-sheet']//button[contains(@class,'wb-tile')][.//strong[normalize-space(.)='Aldea Gris']]`));
    for (const [index, label] of ['Resumen', 'Estructura & Poder', 'Trasfondo y Objetivos', 'Arsenal / Recursos', 'Relaciones', 'Atributos', 'Notas'].entries()) {
      await tab(FACTION_SHEET, label);
      await shoot(`world-faction-tab${index + 1}-1280x800`);
    }
    await tab(FACTION_SHEET, 'Notas');
    await typeInto(app, `${FACTION_SHEET} textarea[aria-label="Notas de Campo"]`, 'Capas grises');
    await clickButton(app, 'Registrar Cambios', FACTION_SHEET);
    await waitForGone(app, FACTION_SHEET);
    await app.waitForText('[data-testid=faction-card]', 'Orden del Alba');
    await shoot('world-factions-1280x800');
    await backToIndex();

    await openModule('history');
    for (const [title, type, order] of [
      ['Nacimiento de Ana', 'Nacimiento', '100'],
      ['Batalla del Vado', 'Batalla', '50'],
    ]) {
      await clickButton(app, 'Registrar Hito');
      await typeInto(app, `${EDITOR} input[placeholder="Cruce del Rubicón, La Primera Era..."]`, title);
      await chooseOption(await fieldIn('event-editor', 'Tipo de Registro'), type);
      await typeInto(app, `${EDITOR} input[placeholder="Ej: -400, 100..."]`, order);
      await typeInto(app, `${EDITOR} input[aria-label="Buscar y añadir personajes..."]`, 'An');
      await click(app, By.xpath(`//*[@data-testid='event-editor']//button[@role='option'][normalize-space(.)='Ana']`));
      await clickButton(app, 'Escribir Historia', EDITOR);
      await waitForGone(app, EDITOR);
    }
    await app.waitForText('[data-testid=consistency-warning]', 'Inconsistencia: Ana aparece en "Batalla del Vado" antes de nacer.');
    const order = await app.run(`return [...document.querySelectorAll('[data-testid=timeline-event] .card-title')].map((title) => title.textContent)`);
    assert.deepEqual(order, ['Batalla del Vado', 'Nacimiento de Ana']);
    await shoot('world-timeline-1280x800');
    await clickButton(app, 'Multicarril (Beta)');
    await findCss(app, '[data-testid=timeline-lanes]');
    await shoot('world-timeline-lanes-1280x800');
    await backToIndex();

    await openModule('locations');
    await click(app, By.xpath("//*[@data-testid='location-card'][.//h3[normalize-space(.)='Aldea Gris']]"));
    await tab(LOCATION_SHEET, 'Geografía');
    await app.driver.findElement(By.css(`${LOCATION_SHEET} [data-testid=world-map-file]`)).sendKeys(mapFile);
    await app.waitForText('.toast, [role=status], body', 'Mapa del mundo actualizado.');
    await clickElement(app, await findCss(app, `${LOCATION_SHEET} [data-testid=world-map-box]`));
    await findCss(app, `${LOCATION_SHEET} [data-testid=map-pin]`);
    await tab(LOCATION_SHEET, 'Notas');
    await typeInto(app, `${LOCATION_SHEET} textarea[aria-label="Notas Internas"]`, 'Huele a lluvia');
    for (const [index, label] of ['Resumen', 'Geografía', 'Sociedad', 'Historia y Trasfondo', 'Atributos', 'Notas'].entries()) {
      await tab(LOCATION_SHEET, label);
      await shoot(`world-location-tab${index + 1}-1280x800`);
    }
    await clickButton(app, 'Sincronizar Atlas', LOCATION_SHEET);
    await waitForGone(app, LOCATION_SHEET);
  });

  test('keeps everything across a restart', async () => {
    const before = await select(app, 'SELECT metadata FROM novels WHERE id = 1');
    const mapPath = JSON.parse(before[0].metadata).world_map;
    assert.ok(mapPath.startsWith(path.join(app.documents, 'Quillmere')), mapPath);
    oldHome = app.home;
    // Rows name pictures by absolute path; the new launch's HOME is another
    // folder, so the old one points at it, as the same user's home would be.
    app = await restartApp(app, { prepareHome: (dirs) => symlinkSync(dirs.home, oldHome) });

    const locations = await select(app, 'SELECT id, name, parent_id, metadata FROM locations ORDER BY id');
    assert.deepEqual(
      locations.map((row) => [row.name, row.parent_id]),
      [
        ['Valle Alto', null],
        ['Aldea Gris', locations[0].id],
      ],
    );
    const village = JSON.parse(locations[1].metadata);
    assert.ok(Math.abs(village.geography.map_x - 50) < 1 && Math.abs(village.geography.map_y - 50) < 1, JSON.stringify(village.geography));
    assert.equal(village.notes, 'Huele a lluvia');
    const [faction] = await select(app, 'SELECT name, type, metadata FROM factions');
    const factionMeta = JSON.parse(faction.metadata);
    assert.deepEqual([faction.name, faction.type, factionMeta.structure.territories, factionMeta.notes], ['Orden del Alba', 'Gremio', [locations[1].id], 'Capas grises']);

    await openWorld();
    await openModule('history');
    await app.waitForText('[data-testid=consistency-warning]', 'Ana aparece en "Batalla del Vado" antes de nacer.');
    await backToIndex();
    await openModule('locations');
    await app.waitForText('[data-testid=location-card]', 'Valle Alto');
    await click(app, By.xpath("//*[@data-testid='location-card'][.//h3[normalize-space(.)='Aldea Gris']]"));
    assert.equal(await (await fieldIn('location-sheet', 'Ubicación Padre')).getAttribute('value'), String(locations[0].id));
    await tab(LOCATION_SHEET, 'Geografía');
    await findCss(app, `${LOCATION_SHEET} [data-testid=map-pin]`);
    await app.driver.wait(() => app.run(`return document.querySelector('${LOCATION_SHEET} [data-testid=world-map-box] img')?.naturalWidth === 480`), 10_000, 'the map to show');
    await clickButton(app, 'VOLVER', LOCATION_SHEET);
    await backToIndex();
  });

  test('ticks and unticks a book of the saga, and a refused write leaves every row as it was', async () => {
    const links = async () =>
      Object.fromEntries(
        (
          await select(
            app,
            `SELECT 'l:' || name AS k, secondary_novels AS v FROM locations UNION ALL SELECT 'f:' || name, secondary_novels FROM factions
             UNION ALL SELECT 'e:' || title, secondary_novels FROM timeline_events UNION ALL SELECT 'c:' || name, secondary_novels FROM characters`,
          )
        ).map((row) => [row.k, JSON.parse(row.v)]),
      );
    // A link the writer set by hand in the event's own sheet.
    await sql(app, `UPDATE timeline_events SET secondary_novels = '[2]' WHERE title = 'Batalla del Vado'`);
    const toggle = (title) => click(app, By.xpath(`//*[@data-testid='book-toggle'][.//*[normalize-space(.)='${title}']]//input`));
    const state = (title) => app.run(`return [...document.querySelectorAll('[data-testid=book-toggle]')].find((card) => card.textContent.includes(arguments[0])).querySelector('.wb-book-state').textContent`, title);
    const none = { 'l:Valle Alto': [], 'l:Aldea Gris': [], 'f:Orden del Alba': [], 'e:Nacimiento de Ana': [], 'e:Batalla del Vado': [2], 'c:Ana': [] };
    const idle = () => app.driver.wait(async () => (await app.run(`return document.querySelector('[data-testid=connectivity]').getAttribute('aria-busy')`)) === 'false', 10_000);

    await toggle('Libro Dos');
    await app.driver.wait(async () => (await state('Libro Dos')) === 'Desconectado', 10_000);
    await idle();
    assert.deepEqual(await links(), none, 'unticking keeps the link set by hand');

    await toggle('Libro Dos');
    await idle();
    assert.equal(await state('Libro Dos'), 'Enlazado');
    assert.deepEqual(await links(), Object.fromEntries(Object.keys(none).map((key) => [key, [2]])));
    await shoot('world-hub-synced-1280x800');

    await toggle('Libro Dos');
    await idle();
    assert.deepEqual(await links(), none);

    await sql(app, "CREATE TRIGGER refuse_link BEFORE UPDATE OF secondary_novels ON characters BEGIN SELECT RAISE(ABORT, 'refused'); END");
    await toggle('Libro Dos');
    await app.driver.wait(async () => (await app.run('return document.body.textContent')).includes('Error al sincronizar la saga'), 10_000);
    await idle();
    assert.equal(await state('Libro Dos'), 'Desconectado');
    assert.deepEqual(await links(), none);
    assert.deepEqual(await select(app, 'SELECT * FROM world_sync_links'), []);
    await app.driver.findElement(byText('Desconectado'));
  });
});
