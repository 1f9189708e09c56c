// A database the app cannot use is reported in the whole window, instead of
// the dashboard's endless start-up spinner, and is left exactly as it was.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchApp } from '../lib/app.mjs';
import { findCss, useFullWindow } from './frame-helpers.mjs';

const databaseFile = (home) => path.join(home, '.config', 'com.quillmere.app', 'quillmere.db');
const sha256 = (file) => createHash('sha256').update(readFileSync(file)).digest('hex');

describe('a damaged database at start', () => {
  let app;
  let bytesBefore;
  before(async () => {
    app = await launchApp({
      prepareHome: ({ home }) => {
        mkdirSync(path.dirname(databaseFile(home)), { recursive: true });
        writeFileSync(databaseFile(home), 'Esto no es una base de datos. '.repeat(200));
        bytesBefore = sha256(databaseFile(home));
      },
    });
    await useFullWindow(app);
  });
  after(() => app?.close());

  test('shows what happened, where the file is, that it is unchanged and what to do', async () => {
    const text = await app.waitForText('[data-testid=startup-failure]', 'Tu base de datos está dañada', { timeout: 20_000 });
    assert.match(text, new RegExp(databaseFile(app.home).replaceAll('.', '\\.')));
    assert.match(text, /No se ha cambiado nada/);
    assert.match(text, /copia de seguridad/);
    assert.equal(await app.run(`return document.body.textContent.includes('Iniciando')`), false);

    // "Reintentar" starts the page over: the same message, and still not a byte written.
    const firstStart = await app.run('return performance.timeOrigin');
    await (await findCss(app, '[data-testid=startup-failure] button')).click();
    await app.driver.wait(async () => (await app.run('return performance.timeOrigin')) !== firstStart, 10_000, 'the page to start over');
    await app.waitForText('[data-testid=startup-failure]', 'Tu base de datos está dañada', { timeout: 20_000 });
    assert.equal(sha256(databaseFile(app.home)), bytesBefore);

    // Fonts loaded, two frames painted and the entrance animation over, or the
    // picture may still show the frame from before the message.
    await app.run(`return document.fonts.ready.then(() => new Promise((done) =>
      requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 600)))))`);
    const { png } = await app.screenshot('startup-failure-damaged');
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1280, 800]);
  });
});
