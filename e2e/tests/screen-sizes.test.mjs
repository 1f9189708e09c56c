// Every screen at the window's first size, 800×600, and at 1280×800, over a
// small library: nothing may reach past the window's right edge, and each
// picture is saved in artifacts/ for a person to look at.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { ARTIFACTS_DIR, launchApp } from '../lib/app.mjs';
import { clickElement, findCss, navigate, select, sql, waitForDashboard } from './frame-helpers.mjs';
import { seedSampleLibrary, settleForPicture } from './sample-library.mjs';

const SIZES = [
  [800, 600],
  [1280, 800],
];

/**
 * Elements past the window's right edge, as "tag.class: text". Those inside
 * a region that scrolls sideways on purpose are reachable and do not count.
 */
const PAST_THE_EDGE = `
  const scrollsSideways = (element) => {
    for (let parent = element.parentElement; parent; parent = parent.parentElement) {
      if (['auto', 'scroll'].includes(getComputedStyle(parent).overflowX)) return true;
    }
    return false;
  };
  return [...document.body.querySelectorAll('*')]
    .filter((element) => {
      const box = element.getBoundingClientRect();
      return box.width > 0 && box.height > 0 && box.right > innerWidth + 0.5 && !scrollsSideways(element);
    })
    .map((element) => element.tagName.toLowerCase() + '.' + String(element.className).trim().split(/\\s+/).join('.')
      + ': ' + element.textContent.trim().slice(0, 40));`;

describe('every screen at 800×600 and at 1280×800', () => {
  let app;
  let novelId;
  before(async () => {
    app = await launchApp();
    await waitForDashboard(app);
    await seedSampleLibrary(app);
    [{ id: novelId }] = await select(app, "SELECT id FROM novels WHERE title = 'La Ciudad de Cristal'");
    const text = '<p>La marea subió antes de lo previsto y el archivo quedó a oscuras.</p>'.repeat(12);
    await sql(app, 'UPDATE chapters SET content = $1 WHERE novel_id = $2', [text, novelId]);
  });
  after(() => app?.close());

  for (const [width, height] of SIZES) {
    test(`at ${width}×${height}`, async () => {
      await app.driver.manage().window().setRect({ x: 0, y: 0, width, height });
      await app.driver.wait(async () => (await app.run('return innerWidth')) === width, 10_000, 'the window to be resized');
      const clipped = [];
      const look = async (name) => {
        await settleForPicture(app);
        const past = await app.run(PAST_THE_EDGE);
        if (past.length > 0) clipped.push(`${name}: ${past.slice(0, 5).join(' | ')}`);
        // Taken as the window is: resizing it again would scroll the screen back to its top.
        mkdirSync(ARTIFACTS_DIR, { recursive: true });
        writeFileSync(path.join(ARTIFACTS_DIR, `${name}-${width}x${height}.png`), Buffer.from(await app.driver.takeScreenshot(), 'base64'));
      };

      await app.openStartPage();
      await app.waitForText('[data-testid=dashboard]', 'La Ciudad de Cristal');
      await look('dashboard');
      await app.run(`document.querySelector('[data-testid=dashboard]').lastElementChild.scrollIntoView({ block: 'end' })`);
      await look('dashboard-end');
      if (width < 1024) {
        // Narrow: the sidebar shows its icons; opened, it lies over the screen, which keeps its width.
        const contentLeft = () => app.run(`return document.querySelector('.page-main').getBoundingClientRect().left`);
        const left = await contentLeft();
        await clickElement(app, await findCss(app, '[aria-label="Expandir menú"]'));
        await app.waitForText('.sidebar', 'Mis Novelas');
        await look('sidebar-open');
        assert.equal(await contentLeft(), left);
        await clickElement(app, await findCss(app, '.sidebar-shade'));
        await findCss(app, '[aria-label="Expandir menú"]');
      }

      await navigate(app, 'Mis Novelas');
      await app.waitForText('[data-testid=library]', 'Cartas a Nadie');
      await clickElement(app, await findCss(app, '[aria-label="Cuadrícula"]'));
      await look('library-grid');
      await clickElement(app, await findCss(app, '[aria-label="Lista"]'));
      await findCss(app, '[data-testid=novel-row]');
      await look('library-list');

      await app.driver.get(`quillmere://localhost/novelas/editor?id=${novelId}`);
      await app.waitForText('[data-testid=workspace]', 'Capítulo 3');
      await look('workspace');
      await clickElement(app, await findCss(app, '[data-testid=chapter-card]'));
      await findCss(app, '[data-testid=chapter-editor] .ProseMirror');
      await look('editor');

      // The editor covers the frame; its way out is the address.
      await app.driver.get('quillmere://localhost/personajes');
      await app.waitForText('[data-testid=characters-page]', 'Elena Voss');
      await look('characters');
      await clickElement(app, await findCss(app, '[data-testid=character-card]'));
      await findCss(app, '[data-testid=character-sheet]');
      await look('character-sheet');

      assert.deepEqual(clipped, [], 'screens with something past the right edge');
    });
  }
});
