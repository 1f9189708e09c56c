// The dashboard's and the character cards' figures come from the stored rows:
// today's words under the total, and each character's profile completeness.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { launchApp } from '../lib/app.mjs';
import { waitFor } from '../lib/processes.mjs';
import { click, clickButton, navigate, sql, useFullWindow, waitForDashboard, waitForGone } from './frame-helpers.mjs';

const dayKey = (offset = 0) => new Date(Date.now() + offset * 86_400_000).toISOString().slice(0, 10);

describe('figures from the stored rows', () => {
  let app;
  before(async () => {
    app = await launchApp();
    await useFullWindow(app);
    await waitForDashboard(app);
  });
  after(() => app?.close());

  const until = (probe, message) => waitFor(probe, { timeout: 10_000, message });

  test("the total shows today's words from the writing activity, and nothing on a day without words", async () => {
    const caption = () =>
      app.run(`const card = [...document.querySelectorAll('.stat-card')].find((c) => c.textContent.includes('Palabras Totales'));
               return card && (card.querySelector('.stat-caption')?.textContent ?? '')`);
    await until(async () => (await caption()) === '', 'the total without a caption');

    await sql(app, 'INSERT INTO writing_stats (date, words_count, goal) VALUES ($1, 5000, 1000), ($2, 1240, 1000)', [dayKey(-1), dayKey()]);
    await navigate(app, 'Mis Novelas');
    await navigate(app, 'Dashboard');
    await until(async () => (await caption()) === '+1.2k hoy', "today's 1240 words under the total");
  });

  test('each character card shows how complete the profile is, the figure its sheet shows', async () => {
    const [, novel] = await sql(app, "INSERT INTO novels (title, categories, tags) VALUES ('El Faro', '[]', '[]')");
    const full = {
      vitals: { age: '30', origin: 'Norte' },
      psychology: { fears: 'el mar', desires: 'volver', motivation: 'su hermana' },
      narrative: { arc: 'Caída' },
      gallery: [{ id: 'gal_1', url: '', title: 'Boceto', description: '' }],
      relationships: [{ targetId: 'character-2', type: 'Amistad', description: '' }],
    };
    for (const [name, role, biography, metadata] of [
      ['Aria', 'Villano', 'Nació en el faro.', JSON.stringify(full)],
      ['Bruno', null, null, '{}'],
      ['Ciro', 'Secundario', null, 'not json'],
    ]) {
      await sql(app, 'INSERT INTO characters (novel_id, name, role, biography, metadata) VALUES ($1, $2, $3, $4, $5)', [novel, name, role, biography, metadata]);
    }
    await navigate(app, 'Personajes');
    await app.waitForText('[data-testid=characters-page]', 'Ciro');
    const cards = await app.run(`
      return Object.fromEntries([...document.querySelectorAll('[data-testid=character-card]')].map((card) => {
        const bar = card.querySelector('[role=progressbar]');
        return [card.querySelector('.card-title').textContent, [bar.getAttribute('aria-valuenow'), bar.firstElementChild.style.width]];
      }));`);
    // Aria passes all eleven checks; Bruno his name and the arc the sheet starts with.
    assert.deepEqual(cards.Aria, ['100', '100%']);
    assert.deepEqual(cards.Bruno, ['18', '18%']);

    for (const name of Object.keys(cards)) {
      await click(app, By.xpath(`//*[@data-testid='character-card'][.//h3[normalize-space(.)='${name}']]`));
      const shown = await app.waitForText('[data-testid=character-sheet] [data-testid=completeness]', '%');
      assert.equal(shown.match(/(\d+)%/)[1], cards[name][0], `the sheet of ${name}`);
      await clickButton(app, 'VOLVER', '[data-testid=character-sheet]');
      await waitForGone(app, '[data-testid=character-sheet]');
    }
  });
});
