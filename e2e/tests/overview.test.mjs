// The novel overview in the real window: an address that names no novel, and
// a novel of a saga with its chapters, totals and the cast of the saga.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchApp } from '../lib/app.mjs';
import { clickElement, findCss, sql, useFullWindow, waitForDashboard } from './frame-helpers.mjs';
import { seedSampleLibrary, settleForPicture } from './sample-library.mjs';

const open = (app, address) => app.driver.get(`quillmere://localhost${address}`);

describe('the novel overview', () => {
  let app;
  before(async () => {
    app = await launchApp();
    await useFullWindow(app);
    await waitForDashboard(app);
    await seedSampleLibrary(app);
    // Novel 1 and novel 3 share a saga; novel 2 stands alone.
    await sql(app, "INSERT INTO characters (novel_id, name) VALUES (3, 'Inés del Puerto')");
  });
  after(() => app?.close());

  const shoot = async (name) => {
    await settleForPicture(app);
    const { png } = await app.screenshot(name);
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1280, 800]);
  };
  const texts = (css) => app.run('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)', css);

  test('shows "Novela no encontrada" for an id that is not a number', async () => {
    await open(app, '/novela?id=abc');
    await app.waitForText('[data-testid=overview-missing]', 'Novela no encontrada');
  });

  test('lists the chapters with their totals, the cast of the saga, and opens a chapter', async () => {
    await open(app, '/novela?id=1');
    await findCss(app, '[data-testid=overview-chapter]');
    assert.deepEqual(await texts('.overview-chapter-title'), ['Capítulo 1', 'Capítulo 2', 'Capítulo 3']);
    const grouped = await app.run('return (6860).toLocaleString()');
    assert.equal(await (await findCss(app, '[data-testid=overview-words]')).getText(), grouped);
    assert.equal(await (await findCss(app, '[data-testid=overview-chapter-count]')).getText(), '3');
    await app.waitForText('[data-testid=overview-hero]', 'Saga: Crónicas del Alba');
    await shoot('overview-chapters');

    await clickElement(app, await findCss(app, '[role=tab]:nth-child(2)'));
    await app.waitForText('[data-testid=overview]', 'Inés del Puerto');
    const shown = await app.run('return document.querySelector("[data-testid=overview]").textContent');
    assert.ok(shown.includes('Elena Voss'), 'the novel’s own character');
    assert.ok(!shown.includes('Tomás Arrieta'), 'no character of a novel outside the saga');
    await shoot('overview-cast');

    await clickElement(app, await findCss(app, '[role=tab]:nth-child(1)'));
    const rows = await app.driver.findElements({ css: '[data-testid=overview-chapter]' });
    await clickElement(app, rows[1]);
    await findCss(app, '[data-testid=chapter-editor]');
    assert.ok((await app.driver.getCurrentUrl()).includes('/novelas/editor?id=1'));
    await app.driver.wait(
      () => app.run(`return [...document.querySelectorAll('[data-testid=chapter-editor] textarea')].some((field) => field.value === 'Capítulo 2')`),
      10_000,
      'the second chapter open in the editor',
    );
  });
});
