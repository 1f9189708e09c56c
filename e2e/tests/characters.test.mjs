// The character page and sheet in the real window: a character created from
// the page with fields in every section and a cropped portrait from a picture
// file, stored, reopened intact, and deleted.
import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { deflateSync } from 'node:zlib';
import { By, Key } from 'selenium-webdriver';
import { launchApp } from '../lib/app.mjs';
import {
  clickButton,
  clickElement,
  findCss,
  navigate,
  select,
  sql,
  typeInto,
  useFullWindow,
  waitForDashboard,
  waitForGone,
} from './frame-helpers.mjs';

const SHEET = '[data-testid=character-sheet]';

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let bit = 0; bit < 8; bit++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

/** A 90 × 120 RGB PNG in three horizontal bands: red, blue, green. */
function bandedPng() {
  const [width, height] = [90, 120];
  const bands = [
    [200, 30, 30],
    [30, 30, 200],
    [30, 200, 30],
  ];
  const rows = [];
  for (let y = 0; y < height; y++) {
    const colour = bands[Math.floor((y * bands.length) / height)];
    rows.push(Buffer.from([0, ...Array.from({ length: width }, () => colour).flat()]));
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8-bit RGB, no interlace
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

describe('characters', () => {
  let app;
  let pictureFile;
  let novelId;
  before(async () => {
    app = await launchApp({
      prepareHome: ({ home }) => {
        pictureFile = path.join(home, 'retrato.png');
        writeFileSync(pictureFile, bandedPng());
      },
    });
    await useFullWindow(app);
    await waitForDashboard(app);
    novelId = (await sql(app, "INSERT INTO novels (title, categories, tags) VALUES ('El Faro', '[]', '[]')"))[1];
  });
  after(() => app?.close());

  const inSheet = (css) => `${SHEET} ${css}`;
  const openSection = (label) => clickButton(app, label, `${SHEET} .cs-sections`);
  const valueOf = (css) => app.run('return document.querySelector(arguments[0]).value', inSheet(css));
  const fieldByLabel = (label) =>
    app.driver.findElement(By.xpath(`//*[@data-testid='character-sheet']//label[span[normalize-space(.)='${label}']]//*[self::input or self::textarea]`));
  const fill = async (label, text) => {
    const field = await fieldByLabel(label);
    await field.clear();
    await field.sendKeys(text);
  };
  const characterRows = () => select(app, 'SELECT * FROM characters');
  /** The colours of the sheet's palette swatches, in order. */
  const paletteShown = () =>
    app.run(`return [...document.querySelectorAll(arguments[0])].map((swatch) => swatch.title)`, inSheet('.cs-swatch:not(.cs-swatch-add)'));
  /** Waits for the pictures on screen and the end of entrance animations, then takes the picture. */
  const shoot = async (name) => {
    await app.driver.wait(
      () => app.run('return [...document.images].every((image) => image.complete && image.naturalWidth > 0)'),
      10_000,
      'the pictures to load',
    );
    await app.run('return new Promise((done) => setTimeout(done, 400))');
    await app.screenshot(name);
  };

  test('creates a character from the page with a cropped portrait and fields of every section', async () => {
    await navigate(app, 'Personajes');
    await app.waitForText('[data-testid=characters-page]', 'Elenco de Personajes');
    await clickButton(app, 'Nuevo Personaje');
    await findCss(app, SHEET);
    await app.waitForText(SHEET, 'PROYECTO: EL FARO');

    await typeInto(app, inSheet('input[aria-label="Nombre del personaje"]'), 'Aria Vex');
    await fill('Edad', '31');
    await fill('Altura', '172');
    await fill('Arquetipo', 'La Sombra');
    await clickButton(app, 'Villano', SHEET);

    const startPalette = await paletteShown();
    await app.driver.findElement(By.css(inSheet('[data-testid=portrait-file]'))).sendKeys(pictureFile);
    await findCss(app, '[data-testid=crop-dialog]');
    const saveCrop = await app.driver.wait(
      async () => {
        const [button] = await app.driver.findElements(By.xpath("//button[normalize-space(.)='Guardar Recorte']"));
        return button && (await button.isEnabled()) ? button : null;
      },
      10_000,
      'the crop to be ready',
    );
    await clickElement(app, saveCrop);
    await waitForGone(app, '[data-testid=crop-dialog]');
    await findCss(app, inSheet('[data-testid=portrait] img'));
    // The palette takes the portrait's colours once they are worked out from
    // its pixels, alongside reading the stored picture back for display:
    // the picture can be on screen first.
    const swatches = await app.driver.wait(
      async () => {
        const shown = await paletteShown();
        return shown.join() !== startPalette.join() && shown;
      },
      10_000,
      'the palette to take the portrait’s colours',
    );
    assert.equal(swatches.length, 3, `three portrait colours: ${swatches}`);

    await openSection('Físico');
    await fill('Ojos', 'Grises');
    const accessories = await findCss(app, inSheet('input[aria-label="Accesorios & Marcas Distintivas"]'));
    await accessories.sendKeys('anillo, capa,');
    await app.waitForText(SHEET, 'capa');

    await openSection('Psicología');
    await clickButton(app, 'Malvado', SHEET);
    await fill('Miedos & Puntos de Quiebre', 'El agua profunda');

    await openSection('Narrativa');
    await clickButton(app, 'Ocaso', SHEET);
    await (await findCss(app, inSheet('input[type=range]'))).sendKeys(Key.HOME);
    await app.waitForText(SHEET, '0%');
    await typeInto(app, inSheet('textarea[placeholder^="Escribe la historia completa"]'), 'Nació en el faro.');

    await openSection('Resumen');
    await shoot('character-sheet-1280x800');

    await clickButton(app, 'Guardar', SHEET);
    await waitForGone(app, SHEET);
    await app.waitForText('[data-testid=character-card]', 'Aria Vex');
    await shoot('characters-page-1280x800');

    const [row] = await characterRows();
    assert.deepEqual([row.name, row.role, row.novel_id, row.biography, row.secondary_novels], ['Aria Vex', 'Villano', novelId, 'Nació en el faro.', '[]']);
    const portrait = path.relative(app.documents, row.image).split(path.sep);
    assert.deepEqual(portrait.slice(0, 4), ['Quillmere', 'novels', String(novelId), 'characters']);
    assert.match(portrait[4], /^temp_\d+_\d+\.jpg$/);
    assert.ok(existsSync(row.image), 'the portrait file exists');
    const metadata = JSON.parse(row.metadata);
    assert.deepEqual(
      [metadata.vitals.age, metadata.vitals.height, metadata.vitals.archetype, metadata.physical.eyes, metadata.physical.accessories],
      ['31', '172', 'La Sombra', 'Grises', ['anillo', 'capa']],
    );
    assert.deepEqual(
      [metadata.psychology.alignment, metadata.psychology.fears, metadata.narrative.arc, metadata.narrative.gravity],
      ['Malvado', 'El agua profunda', 'Caída', 0],
    );
    assert.deepEqual(metadata.visuals.colors, swatches);
    assert.ok(metadata.visuals.colors.every((colour) => /^#[0-9a-f]{6}$/.test(colour)));
  });

  test('reopens the character with everything kept', async () => {
    await clickElement(app, await findCss(app, '[data-testid=character-card]'));
    await findCss(app, SHEET);
    assert.equal(await valueOf('input[aria-label="Nombre del personaje"]'), 'Aria Vex');
    assert.equal(await (await fieldByLabel('Edad')).getAttribute('value'), '31');
    await findCss(app, inSheet('[data-testid=portrait] img'));
    await app.waitForText(SHEET, 'La Sombra');

    await openSection('Físico');
    assert.equal(await (await fieldByLabel('Ojos')).getAttribute('value'), 'Grises');
    await app.waitForText(SHEET, '172 CM');
    await app.waitForText(SHEET, 'anillo');
    await openSection('Psicología');
    await app.waitForText(`${SHEET} .cs-choice.is-active`, 'Malvado');
    await openSection('Narrativa');
    await app.waitForText(`${SHEET} .cs-choice.is-active`, 'Ocaso');
    await app.waitForText(SHEET, '0%');
    await clickButton(app, 'VOLVER', SHEET);
    await waitForGone(app, SHEET);
  });

  test('deletes the character after confirmation', async () => {
    await clickElement(app, await findCss(app, '[data-testid=character-card] [aria-label="Eliminar Aria Vex"]'));
    await app.waitForText(
      '[data-testid=confirmation-dialog]',
      '¿Estás seguro de que quieres eliminar a "Aria Vex"? Esta acción no se puede deshacer.',
    );
    await clickButton(app, 'Eliminar Personaje', '[data-testid=confirmation-dialog]');
    await waitForGone(app, '[data-testid=character-card]');
    assert.deepEqual(await characterRows(), []);
  });
});
