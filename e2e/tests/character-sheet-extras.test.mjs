// The character sheet's inventory, design gallery and saga versions in the
// real window: item ownership written into the item rows (one owner for a
// unique item, a faction link written meanwhile kept), loadout slots, a
// gallery picture made the portrait and still shown after a restart, and the
// character's row in the saga's other book.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { launchApp } from '../lib/app.mjs';
import { clickElement, copyHome, navigate, select, sql, useFullWindow, waitForDashboard } from './frame-helpers.mjs';
import { gradientPng, settleForPicture } from './sample-library.mjs';

const SHEET = '[data-testid=character-sheet]';
const TOASTS = '.toast-stack';

describe('the character sheet extras', () => {
  let app;
  let oldHome;
  const pictures = [];
  const ids = {};

  before(async () => {
    app = await launchApp({
      prepareHome: ({ home }) => {
        for (const [index, colours] of [[[40, 70, 140], [10, 15, 40]], [[150, 60, 40], [30, 10, 10]]].entries()) {
          pictures[index] = path.join(home, `diseno-${index + 1}.png`);
          writeFileSync(pictures[index], gradientPng(240, 320, ...colours));
        }
      },
    });
    await useFullWindow(app);
    await waitForDashboard(app);
    ids.dawn = (await sql(app, "INSERT INTO novels (title, saga, categories, tags) VALUES ('El Alba', 'Crónicas del Faro', '[]', '[]')"))[1];
    ids.dusk = (await sql(app, "INSERT INTO novels (title, saga, categories, tags) VALUES ('El Ocaso', 'Crónicas del Faro', '[]', '[]')"))[1];
    const character = async (novel, name, role, description) =>
      (await sql(app, "INSERT INTO characters (novel_id, name, role, description, biography, metadata) VALUES ($1, $2, $3, $4, '', '{}')", [novel, name, role, description]))[1];
    ids.kael = await character(ids.dawn, 'Kael', 'Protagonista', 'Un farero joven.');
    ids.lyra = await character(ids.dawn, 'Lyra', 'Secundario', 'La cartógrafa.');
    ids.oldKael = await character(ids.dusk, ' kael ', 'Mentor', 'Mayor y cansado, guarda el faro.');
    ids.order = (await sql(app, "INSERT INTO factions (novel_id, name) VALUES ($1, 'Orden del Faro')", [ids.dawn]))[1];
    const item = async (name, type, rarity, properties) =>
      (await sql(app, 'INSERT INTO items (novel_id, name, type, rarity, description, metadata) VALUES ($1, $2, $3, $4, $5, $6)', [
        ids.dawn,
        name,
        type,
        rarity,
        `${name} de la torre.`,
        JSON.stringify({ properties: { material: 'Acero', ...properties } }),
      ]))[1];
    ids.sword = await item('Espada Solar', 'Arma', 'Legendario', { is_unique: true });
    ids.banner = await item('Estandarte Rojo', 'Reliquia', 'Épico', { is_unique: false });
    await item('Capa Gris', 'Accesorio', '', { is_unique: false });
  });
  after(async () => {
    await app?.close();
    if (oldHome) rmSync(oldHome, { force: true });
  });

  // The machine these run on is shared; a screen can take well over the usual ten seconds to come up.
  const PATIENCE = 30_000;
  const findPatiently = async (locator) => {
    const element = await app.driver.wait(until.elementLocated(locator), PATIENCE, `waiting for ${locator}`);
    await app.driver.wait(until.elementIsVisible(element), PATIENCE, `${locator} to show`);
    return element;
  };
  const findCss = (css) => findPatiently(By.css(css));
  const press = async (text, scope) => clickElement(app, await findPatiently(By.xpath(`${scope ? `//*[@data-testid='${scope}']` : ''}//button[normalize-space(.)='${text}']`)));
  const waitForGone = (css) =>
    app.driver.wait(async () => (await app.run('return document.querySelectorAll(arguments[0]).length', css)) === 0, PATIENCE, `${css} to go away`);
  const waitForText = (css, text) => app.waitForText(css, text, { timeout: PATIENCE });
  const metadataOf = async (table, id) => JSON.parse((await select(app, `SELECT metadata FROM ${table} WHERE id = $1`, [id]))[0].metadata);
  const openCharacter = async (name) => {
    const card = await findPatiently(By.xpath(`//article[@data-testid='character-card'][.//*[normalize-space(.)='${name}']]`));
    await clickElement(app, card);
    await findCss(SHEET);
  };
  const closeSheet = async () => {
    await press('VOLVER', 'character-sheet');
    await waitForGone(SHEET);
  };
  const openSection = (label) => press(label, 'character-sheet');
  const texts = (css) => app.run('return [...document.querySelectorAll(arguments[0])].map((element) => element.textContent)', css);
  const assignFromArchive = async (name) => {
    await clickElement(app, await findPatiently(By.xpath(`//*[@data-testid='archive-item'][.//*[normalize-space(.)='${name}']]`)));
    await waitForText(TOASTS, 'Objeto asignado con éxito');
    await app.driver.wait(async () => (await texts('[data-testid=owned-item]')).some((text) => text.startsWith(name)), PATIENCE, `${name} in the inventory`);
  };
  const shoot = async (name) => {
    await settleForPicture(app);
    // On a loaded machine the window can go on showing an older frame: wait
    // until the page draws a frame again, nudging it with a resize when it
    // does not, so the picture shows the page as it is now.
    const drew = () => app.run('return new Promise((done) => { requestAnimationFrame(() => done(true)); setTimeout(() => done(false), 5000); })');
    for (let attempt = 0; attempt < 6 && !(await drew()); attempt++) {
      await app.driver.manage().window().setRect({ x: 0, y: 0, width: 1279, height: 800 });
      await useFullWindow(app);
    }
    await app.run('return new Promise((done) => setTimeout(done, 800))');
    const { png } = await app.screenshot(name);
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1280, 800]);
  };

  test('a unique item given to one character and then another has exactly one owner', async () => {
    await navigate(app, 'Personajes');
    await openCharacter('Kael');
    await openSection('Inventario');
    await waitForText('[data-testid=inventory]', 'Cámara de Tesoros Vacía');
    await assignFromArchive('Espada Solar');
    assert.deepEqual((await metadataOf('items', ids.sword)).properties, { material: 'Acero', is_unique: true, owner_id: ids.kael });
    await closeSheet();

    await openCharacter('Lyra');
    await openSection('Inventario');
    await assignFromArchive('Espada Solar');
    assert.deepEqual((await metadataOf('items', ids.sword)).properties, { material: 'Acero', is_unique: true, owner_id: ids.lyra });
    await closeSheet();

    await openCharacter('Kael');
    await openSection('Inventario');
    await waitForText('[data-testid=inventory]', 'Cámara de Tesoros Vacía');
    assert.ok((await texts('[data-testid=archive-item]')).some((text) => text.startsWith('Espada Solar')), 'offered again to Kael');
  });

  test('an item a faction took meanwhile keeps its faction when given to a character, and fills a slot', async () => {
    // Another screen links the item to the faction's arsenal after this sheet loaded its items.
    await sql(app, 'UPDATE items SET metadata = $1 WHERE id = $2', [
      JSON.stringify({ properties: { material: 'Acero', is_unique: false, faction_ids: [ids.order] }, lore: { age: 'Antiguo' } }),
      ids.banner,
    ]);
    await assignFromArchive('Estandarte Rojo');
    assert.deepEqual(await metadataOf('items', ids.banner), {
      properties: { material: 'Acero', is_unique: false, faction_ids: [ids.order], owner_ids: [ids.kael] },
      lore: { age: 'Antiguo' },
    });

    await clickElement(app, await findCss('[data-testid=slot]:first-child .inv-slot-main'));
    await findCss('[data-testid=assign-dialog]');
    await clickElement(app, await findPatiently(By.xpath("//*[@data-testid='assign-dialog']//button[.//*[normalize-space(.)='Estandarte Rojo']]")));
    await waitForGone('[data-testid=assign-dialog]');
    await waitForText('[data-testid=slot]', 'Estandarte Rojo');

    await clickElement(app, await findCss('[data-testid=slot]:nth-child(4) .inv-slot-gear'));
    await findCss('[data-testid=slot-dialog]');
    const label = await findCss('[data-testid=slot-dialog] input');
    await label.clear();
    await label.sendKeys('Talismán');
    await clickElement(app, await findCss('[data-testid=slot-dialog] button[aria-label=Globe]'));
    await press('Finalizar', 'slot-dialog');
    await waitForGone('[data-testid=slot-dialog]');
    await shoot('character-inventory-1280x800');

    await press('Guardar', 'character-sheet');
    await waitForGone(SHEET);
    const { loadout } = await metadataOf('characters', ids.kael);
    assert.deepEqual(
      loadout.map((slot) => [slot.label, slot.icon, slot.itemId]),
      [
        ['Primario', 'Sword', ids.banner],
        ['Secundario', 'Shield', null],
        ['Accesorio', 'Gem', null],
        ['Talismán', 'Globe', null],
      ],
    );
  });

  test('a gallery picture made the portrait shows on the character card after a restart', async () => {
    await openCharacter('Kael');
    await openSection('Galería Visual');
    await waitForText('[data-testid=gallery]', 'No hay variaciones visuales aún.');
    for (const [index, picture] of pictures.entries()) {
      await app.driver.findElement(By.css(`${SHEET} [data-testid=gallery-file]`)).sendKeys(picture);
      await app.driver.wait(async () => (await texts('[data-testid=gallery-entry]')).length === index + 1, PATIENCE, `gallery entry ${index + 1}`);
    }
    await waitForText(TOASTS, 'Imagen añadida a la galería.');
    const titles = await app.driver.findElements(By.css('[data-testid=gallery-entry] input[aria-label="Título del diseño"]'));
    await titles[0].clear();
    await titles[0].sendKeys('Boceto nocturno');
    await titles[1].clear();
    await titles[1].sendKeys('Armadura de gala');
    const secondEntry = '[data-testid=gallery-entry]:nth-child(2)';
    await clickElement(app, await findPatiently(By.xpath("(//*[@data-testid='gallery-entry'])[2]//button[normalize-space(.)='Usar como perfil']")));
    await waitForText(TOASTS, 'Imagen de perfil actualizada.');
    await waitForText(secondEntry, 'Imagen de Perfil Actual');
    await shoot('character-gallery-1280x800');

    await press('Guardar', 'character-sheet');
    await waitForGone(SHEET);
    const [row] = await select(app, 'SELECT image, metadata FROM characters WHERE id = $1', [ids.kael]);
    const gallery = JSON.parse(row.metadata).gallery;
    assert.deepEqual(
      gallery.map((entry) => [entry.title, entry.url.startsWith(path.join(app.documents, 'Quillmere', 'novels', String(ids.dawn), 'characters'))]),
      [
        ['Boceto nocturno', true],
        ['Armadura de gala', true],
      ],
    );
    assert.equal(row.image, gallery[1].url);

    const kept = mkdtempSync(path.join(tmpdir(), 'qm-e2e-extras-'));
    copyHome(app.home, kept);
    oldHome = app.home;
    await app.close();
    // Rows name pictures by absolute path; the new launch's HOME is another
    // folder, so the old path leads to it, as the same user's home would.
    app = await launchApp({
      prepareHome: (dirs) => {
        copyHome(kept, dirs.home);
        symlinkSync(dirs.home, oldHome);
      },
    });
    rmSync(kept, { recursive: true, force: true });
    await useFullWindow(app);
    await waitForDashboard(app);
    await navigate(app, 'Personajes');
    const portrait = await findPatiently(By.xpath(`//article[@data-testid='character-card'][.//*[normalize-space(.)='Kael']]//img`));
    await app.driver.wait(() => app.run('return arguments[0].complete && arguments[0].naturalWidth === 240', portrait), PATIENCE, 'the portrait on the card');
  });

  test('the saga versions dialog lists the character in the saga\'s other book', async () => {
    await navigate(app, 'Personajes');
    await openCharacter('Kael');
    await press('Versiones de Saga', 'character-sheet');
    await findCss('[data-testid=saga-versions-dialog]');
    const versions = await texts('[data-testid=saga-version]');
    assert.equal(versions.length, 2, versions.join(' | '));
    assert.match(versions[0], /^El Alba.*Instancia Actual.*Un farero joven\..*Protagonista/);
    assert.match(versions[1], /^El Ocaso.*Versión Relacionada.*Mayor y cansado, guarda el faro\..*Mentor.*Sincronizar Historia/);
    assert.ok(!versions.some((text) => text.includes('Lyra')));
    await shoot('character-saga-versions-1280x800');
    await waitForText('[data-testid=saga-versions-dialog]', 'Evolución en la Saga');
  });
});
