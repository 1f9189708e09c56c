// Items, bestiary, magic systems and cultures in the real window: an item
// linked to a faction's arsenal keeps the link through the item's own save,
// a magic system and a culture that name each other show it on both sheets,
// a deadly creature's card shows its skull and where it lives, and all of it
// survives a restart.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { launchApp } from '../lib/app.mjs';
import { click, clickButton, findCss, navigate, restartApp, select, sql, typeInto, useFullWindow, waitForDashboard, waitForGone } from './frame-helpers.mjs';

const ITEM_SHEET = '[data-testid=item-sheet]';
const FACTION_SHEET = '[data-testid=faction-sheet]';
const MAGIC_SHEET = '[data-testid=magic-sheet]';
const CULTURE_SHEET = '[data-testid=culture-sheet]';
const BEAST_SHEET = '[data-testid=bestiary-sheet]';

describe('world encyclopedia: items, bestiary, magic and cultures', () => {
  let app;

  const shoot = async (name) => {
    await app.run('return new Promise((done) => setTimeout(done, 1000))');
    await app.screenshot(name);
  };
  const tab = (sheet, label) => clickButton(app, label, `${sheet} .cs-sections`);
  const shootTabs = async (sheet, prefix, labels) => {
    for (const [index, label] of labels.entries()) {
      await tab(sheet, label);
      await shoot(`${prefix}-tab${index + 1}-1280x800`);
    }
  };
  const openWorld = async () => {
    await app.driver.get('quillmere://localhost/worldbuilding');
    await click(app, By.xpath("//*[@data-testid='world-card'][.//*[normalize-space(.)='Mundo Hondo']]"));
    await findCss(app, '[data-testid=module-index]');
  };
  const openModule = (id) => click(app, By.css(`[data-testid=module-${id}]`));
  const backToIndex = () => clickButton(app, 'Volver', '.wb-page');
  const openCard = (testId, name) => click(app, By.xpath(`//*[@data-testid='${testId}'][.//h3[normalize-space(.)='${name}']]`));
  const checkbox = (sheet, list, name) => app.driver.findElement(By.xpath(`//*[@data-testid='${sheet}']//*[@data-testid='${list}']//label[normalize-space(.)='${name}']/input`));
  const meta = async (table, name) => JSON.parse((await select(app, `SELECT metadata FROM ${table} WHERE name = $1`, [name]))[0].metadata);

  before(async () => {
    app = await launchApp();
    await useFullWindow(app);
    await waitForDashboard(app);
    await sql(app, "INSERT INTO novels (id, title, saga, categories, tags) VALUES (1, 'Tomo Uno', 'Mundo Hondo', '[]', '[]')");
    await sql(app, "INSERT INTO factions (id, novel_id, name, type, metadata, secondary_novels) VALUES (7, 1, 'Guardia Roja', 'Ejército', '{}', '[]')");
    await sql(app, "INSERT INTO locations (id, novel_id, name, type, metadata, secondary_novels) VALUES (3, 1, 'Pantano Gris', 'Región', '{}', '[]')");
  });
  after(async () => {
    await app?.screenshot('world2-last-state').catch(() => undefined);
    await app?.close();
  });

  test('an item keeps its faction link through its own save', async () => {
    await navigate(app, 'Worldbuilding');
    await openWorld();
    await openModule('items');
    await clickButton(app, 'Nuevo Objeto');
    await typeInto(app, `${ITEM_SHEET} input[aria-label="Nombre"]`, 'Lanza Solar');
    await clickButton(app, 'Guardar en Archivo', ITEM_SHEET);
    await waitForGone(app, ITEM_SHEET);
    await app.waitForText('[data-testid=item-card]', 'Lanza Solar');
    await backToIndex();

    await openModule('factions');
    await openCard('faction-card', 'Guardia Roja');
    await tab(FACTION_SHEET, 'Arsenal / Recursos');
    await click(app, By.xpath("//*[@data-testid='arsenal']//button[contains(@class,'wb-tile')][contains(normalize-space(.),'Lanza Solar')]"));
    await app.waitForText('[data-testid=arsenal]', '1 Objetos');
    await clickButton(app, 'VOLVER', FACTION_SHEET);
    await backToIndex();

    await openModule('items');
    await app.waitForText('[data-testid=item-card]', 'Lanza Solar');
    await openCard('item-card', 'Lanza Solar');
    await tab(ITEM_SHEET, 'Notas');
    await typeInto(app, `${ITEM_SHEET} textarea[aria-label="Notas del Autor"]`, 'Forjada en el eclipse');
    await tab(ITEM_SHEET, 'Grabados & Runas');
    await click(app, By.css(`${ITEM_SHEET} button[aria-label="Añadir runa"]`));
    await shootTabs(ITEM_SHEET, 'world2-item', ['Resumen', 'Propiedades', 'Variaciones', 'Componentes / Armamento', 'Trasfondo Histórico', 'Especificaciones', 'Atributos', 'Grabados & Runas', 'Notas']);
    await clickButton(app, 'Guardar en Archivo', ITEM_SHEET);
    await waitForGone(app, ITEM_SHEET);
    const item = await meta('items', 'Lanza Solar');
    assert.deepEqual([item.properties.faction_ids, item.notes, item.runes.length], [[7], 'Forjada en el eclipse', 1]);
    await shoot('world2-items-1280x800');
    await backToIndex();
  });

  test('a magic system practised by a culture shows on both sheets', async () => {
    await openModule('cultures');
    await clickButton(app, 'Nueva Cultura');
    await typeInto(app, `${CULTURE_SHEET} input[aria-label="Nombre"]`, 'Pueblo del Río');
    await clickButton(app, 'Registrar Cultura', CULTURE_SHEET);
    await waitForGone(app, CULTURE_SHEET);
    await backToIndex();

    await openModule('magic');
    await clickButton(app, 'Nuevo Sistema');
    await typeInto(app, `${MAGIC_SHEET} input[aria-label="Nombre"]`, 'Canto Rúnico');
    await tab(MAGIC_SHEET, 'Leyes y Límites');
    await clickButton(app, '+ Añadir Escalafón', MAGIC_SHEET);
    await tab(MAGIC_SHEET, 'Historia y Saber Arcano');
    await (await checkbox('magic-sheet', 'practiced-by', 'Pueblo del Río')).click();
    await shootTabs(MAGIC_SHEET, 'world2-magic', ['Fundamentos', 'Leyes y Límites', 'Manifestaciones', 'Historia y Saber Arcano', 'Notas']);
    await clickButton(app, 'Sellar Conocimiento', MAGIC_SHEET);
    await waitForGone(app, MAGIC_SHEET);
    await app.waitForText('[data-testid=magic-card]', 'Canto Rúnico');
    await shoot('world2-magic-1280x800');
    await backToIndex();

    await openModule('cultures');
    await openCard('culture-card', 'Pueblo del Río');
    await tab(CULTURE_SHEET, 'Creencias & Valores');
    await (await checkbox('culture-sheet', 'practiced-magic', 'Canto Rúnico')).click();
    await shootTabs(CULTURE_SHEET, 'world2-culture', ['Identidad', 'Creencias & Valores', 'Tradiciones & Ritos', 'Trasfondo y Región', 'Notas']);
    await clickButton(app, 'Registrar Cultura', CULTURE_SHEET);
    await waitForGone(app, CULTURE_SHEET);
    await app.waitForText('[data-testid=culture-card]', 'Creencias 1');
    await shoot('world2-cultures-1280x800');
    await backToIndex();
  });

  test('a creature with threat 85 shows its skull and habitat on the card', async () => {
    await openModule('bestiary');
    await clickButton(app, 'Nueva Entrada');
    await typeInto(app, `${BEAST_SHEET} input[aria-label="Nombre"]`, 'Dragón Gris');
    await tab(BEAST_SHEET, 'Habilidades & Peligro');
    // A range input takes its value from the page; React hears the input event.
    await app.run(`
      const slider = document.querySelector('${BEAST_SHEET} input[aria-label="Nivel de Amenaza Térmico"]');
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(slider, '85');
      slider.dispatchEvent(new Event('input', { bubbles: true }));`);
    await app.waitForText('[data-testid=threat]', '85%');
    await tab(BEAST_SHEET, 'Hábitat & Dieta');
    await typeInto(app, `${BEAST_SHEET} [data-testid=creature-locations] input`, 'Pan');
    await click(app, By.xpath("//*[@data-testid='creature-locations']//button[@role='option'][normalize-space(.)='Pantano Gris']"));
    await shootTabs(BEAST_SHEET, 'world2-creature', ['Fisiología', 'Hábitat & Dieta', 'Habilidades & Peligro', 'Mitos & Usos', 'Notas de Campo']);
    await clickButton(app, 'Guardar Registro', BEAST_SHEET);
    await waitForGone(app, BEAST_SHEET);
    await findCss(app, '[data-testid=creature-card] [data-testid=skull-badge]');
    await app.waitForText('[data-testid=creature-card] [data-testid=habitat]', 'Pantano Gris');
    await shoot('world2-bestiary-1280x800');
  });

  test('keeps everything across a restart', async () => {
    app = await restartApp(app);

    const [magic] = await select(app, "SELECT id FROM magic_systems WHERE name = 'Canto Rúnico'");
    const [culture] = await select(app, "SELECT id FROM cultures WHERE name = 'Pueblo del Río'");
    assert.deepEqual((await meta('magic_systems', 'Canto Rúnico')).lore.practiced_by, [culture.id]);
    assert.deepEqual((await meta('cultures', 'Pueblo del Río')).beliefs.practiced_magic, [magic.id]);
    assert.deepEqual((await meta('items', 'Lanza Solar')).properties.faction_ids, [7]);

    await openWorld();
    await openModule('bestiary');
    await findCss(app, '[data-testid=creature-card] [data-testid=skull-badge]');
    await app.waitForText('[data-testid=creature-card] [data-testid=habitat]', 'Pantano Gris');
    await backToIndex();
    await openModule('magic');
    await openCard('magic-card', 'Canto Rúnico');
    await tab(MAGIC_SHEET, 'Historia y Saber Arcano');
    assert.equal(await (await checkbox('magic-sheet', 'practiced-by', 'Pueblo del Río')).isSelected(), true);
    await clickButton(app, 'VOLVER', MAGIC_SHEET);
    await backToIndex();
    await openModule('cultures');
    await openCard('culture-card', 'Pueblo del Río');
    await tab(CULTURE_SHEET, 'Creencias & Valores');
    assert.equal(await (await checkbox('culture-sheet', 'practiced-magic', 'Canto Rúnico')).isSelected(), true);
  });
});
