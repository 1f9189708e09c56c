// Pictures of the dashboard, the library in both views and the dialogs at
// 1280×800, saved in artifacts/ for a person to look at, over a small library
// with cover files, chapters, characters and places.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchApp } from '../lib/app.mjs';
import {
  clickButton,
  clickElement,
  findCss,
  navigate,
  useFullWindow,
  waitForDashboard,
  waitForGone,
} from './frame-helpers.mjs';
import { seedSampleLibrary, settleForPicture } from './sample-library.mjs';

describe('screenshots at 1280×800', () => {
  let app;
  before(async () => {
    app = await launchApp();
    await useFullWindow(app);
    await waitForDashboard(app);
    await seedSampleLibrary(app);
  });
  after(() => app?.close());

  /** Waits until every cover on screen has loaded, then takes the picture. */
  const shoot = async (name) => {
    await settleForPicture(app);
    const { png } = await app.screenshot(name);
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1280, 800]);
  };

  test('the dashboard, its suggestion and the daily goal', async () => {
    await app.waitForText('[data-testid=dashboard]', 'La Ciudad de Cristal');
    await shoot('dashboard');
    await clickButton(app, 'Ver detalles');
    await findCss(app, '[data-testid=suggestion-dialog]');
    await shoot('dialog-suggestion');
    await clickButton(app, 'Ignorar');
    await clickElement(app, await findCss(app, '[aria-label="Editar meta diaria"]'));
    await findCss(app, '[data-testid=daily-goal-dialog]');
    await shoot('dialog-daily-goal');
    await clickButton(app, 'Cancelar');
    await clickElement(app, await findCss(app, 'button.bell'));
    await findCss(app, '.notification-panel');
    await shoot('notifications');
  });

  test('the library in both views, the novel dialog and a confirmation', async () => {
    await navigate(app, 'Mis Novelas');
    await app.waitForText('[data-testid=library]', 'Cartas a Nadie');
    await shoot('library-grid');
    await clickElement(app, await findCss(app, '[aria-label="Lista"]'));
    await findCss(app, '[data-testid=novel-row]');
    await shoot('library-list');
    await clickElement(app, await findCss(app, '[aria-label="Opciones de Cartas a Nadie"]'));
    await clickButton(app, 'Eliminar', '.menu');
    await findCss(app, '[data-testid=confirmation-dialog]');
    await shoot('dialog-delete');
    await clickButton(app, 'Cancelar', '[data-testid=confirmation-dialog]');
    await waitForGone(app, '[data-testid=confirmation-dialog]');
    await clickButton(app, 'Nueva Novela');
    await findCss(app, '[data-testid=novel-dialog]');
    await clickButton(app, 'Fantasía', '[data-testid=novel-dialog]');
    await clickElement(app, await findCss(app, '[data-testid=novel-dialog] input[role=switch]'));
    await app.run(`document.querySelector('[data-testid=novel-dialog]').scrollTop = 0`);
    await shoot('dialog-novel');
  });
});
