// The world connection graph in the real window: a location joined to a
// faction, the map's novels switched off and on again, one save — exactly
// one link stored, under the first book; after a restart it is drawn again
// and deleting it through its dialog empties the table on the next save.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { launchApp } from '../lib/app.mjs';
import { click, clickButton, clickElement, findCss, restartApp, select, sql, useFullWindow, waitForDashboard, waitForGone } from './frame-helpers.mjs';
import { linkEndGaps } from './link-ends.mjs';

const GRAPH = '[data-testid=world-graph]';
const PROMPT = '[data-testid=prompt-dialog]';
const CONFIRM = '[data-testid=confirmation-dialog]';
const WAIT = 10_000;

describe('the world connection graph', () => {
  let app;

  const until = (check, message) => app.driver.wait(check, WAIT, message);
  const links = () => select(app, 'SELECT id, novel_id, source, target, label FROM world_relationships');
  const node = (id) => findCss(app, `${GRAPH} .react-flow__node[data-id="${id}"]`);
  const openGraph = async () => {
    await app.driver.get('quillmere://localhost/worldbuilding');
    await click(app, By.xpath("//*[@data-testid='world-card'][.//*[normalize-space(.)='Mar de Ceniza']]"));
    await click(app, By.css('[data-testid=module-map]'));
    await findCss(app, `${GRAPH} .react-flow__node[data-id="loc-3"]`);
  };
  const toggleNovel = (title) =>
    click(app, By.xpath(`//*[@data-testid='map-novels']//label[.//span[normalize-space(.)='${title}']]/input`));
  const save = () => clickElement(app, app.driver.findElement(By.css(`${GRAPH} [aria-label="Guardar Relaciones"]`)));

  before(async () => {
    app = await launchApp();
    await useFullWindow(app);
    await waitForDashboard(app);
    // The first book is the most recently updated one: drawn links go to it.
    await sql(app, "INSERT INTO novels (id, title, saga, updated_at) VALUES (1, 'Tomo Uno', 'Mar de Ceniza', '2026-02-01 10:00:00')");
    await sql(app, "INSERT INTO novels (id, title, saga, updated_at) VALUES (2, 'Tomo Dos', 'Mar de Ceniza', '2026-01-01 10:00:00')");
    await sql(app, "INSERT INTO characters (id, novel_id, name) VALUES (1, 1, 'Ilse Marrow')");
    await sql(app, "INSERT INTO locations (id, novel_id, name) VALUES (3, 1, 'Puerto Gris')");
    await sql(app, "INSERT INTO factions (id, novel_id, name) VALUES (4, 1, 'Liga del Faro')");
    await sql(app, "INSERT INTO magic_systems (id, novel_id, name) VALUES (5, 2, 'Canto de Sal')");
    await sql(app, "INSERT INTO timeline_events (id, novel_id, title) VALUES (6, 2, 'La Gran Marea')");
    await sql(app, "INSERT INTO items (id, novel_id, name) VALUES (7, 1, 'Brújula Negra')");
    // Not drawn: a culture, and a location only linked to the world's books.
    await sql(app, "INSERT INTO cultures (novel_id, name) VALUES (1, 'Pueblo Bajo')");
  });
  after(async () => {
    await app?.screenshot('world-graph-last-state').catch(() => undefined);
    await app?.close();
  });

  test('joins a location to a faction; after the novels go off and on, one save stores one link', async () => {
    await openGraph();
    // Only nodes in view are in the page: all six once the view is fitted to them.
    const shown = () => app.run(`return [...document.querySelectorAll('${GRAPH} .react-flow__node')].map((node) => node.dataset.id).sort().join()`);
    await until(async () => (await shown()) === 'char-1,fac-4,item-7,loc-3,magic-5,time-6', 'the six nodes shown');

    const from = await (await node('loc-3')).findElement(By.css('.react-flow__handle-right'));
    const to = await (await node('fac-4')).findElement(By.css('.react-flow__handle-left'));
    await app.driver.actions().move({ origin: from }).press().move({ origin: 'pointer', x: 30, y: 10 }).move({ origin: to }).release().perform();
    await app.waitForText(`${PROMPT} .dialog-title`, 'Nueva Conexión');
    const concept = await findCss(app, `${PROMPT} input[aria-label="Concepto"]`);
    assert.equal(await concept.getAttribute('value'), 'Relación');
    await concept.clear();
    await concept.sendKeys('Refugio secreto');
    await app.screenshot('world-graph-dialog');
    await clickButton(app, 'Confirmar', PROMPT);
    await app.waitForText(`${GRAPH} [data-testid=world-edge]`, 'Refugio secreto');
    // The cards' sizes and handles are declared, not measured: the link must still end on the handles drawn.
    const ends = await linkEndGaps(app, GRAPH, '[data-testid=world-line]');
    assert.equal(ends.links, 1);
    assert.ok(ends.worst < 1, `the link ends on its handles: ${JSON.stringify(ends)}`);

    await toggleNovel('Tomo Dos');
    await waitForGone(app, `${GRAPH} .react-flow__node[data-id="magic-5"]`);
    await node('loc-3');
    await toggleNovel('Tomo Dos');
    await save();
    await until(async () => (await links()).length === 1, 'the link stored');
    // The stored set stays one link however often the map changes before saving again.
    await toggleNovel('Tomo Uno');
    await toggleNovel('Tomo Uno');
    await app.waitForText(`${GRAPH} [data-testid=world-edge]`, 'Refugio secreto');
    await save();
    await app.run('return new Promise((done) => setTimeout(done, 500))');
    const [stored, ...more] = await links();
    assert.equal(more.length, 0);
    assert.match(stored.id, /^manual-\d+$/);
    assert.deepEqual({ ...stored, id: undefined }, { id: undefined, novel_id: 1, source: 'loc-3', target: 'fac-4', label: 'Refugio secreto' });
    await app.run('return new Promise((done) => setTimeout(done, 900))');
    await app.screenshot('world-graph');
  });

  test('the link is back after a restart, and its bin deletes it on the next save', async () => {
    app = await restartApp(app);

    await openGraph();
    await app.waitForText(`${GRAPH} [data-testid=world-edge]`, 'Refugio secreto');
    // The bin shows while the pointer is over the label.
    const label = await findCss(app, `${GRAPH} [data-testid=world-edge]`);
    await app.driver.actions().move({ origin: label }).perform();
    await (await label.findElement(By.css('button[aria-label="Eliminar relación"]'))).click();
    await app.waitForText(CONFIRM, 'Borrar vínculo "Refugio secreto".');
    await clickButton(app, 'Borrar', CONFIRM);
    await waitForGone(app, `${GRAPH} [data-testid=world-edge]`);
    assert.equal((await links()).length, 1, 'kept until saved');
    await save();
    await until(async () => (await links()).length === 0, 'the deletion stored');
  });
});
