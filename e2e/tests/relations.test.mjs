// The relationship graph in the real window: a Romance tie added from one
// character's sheet and saved shows on the other character's graph,
// drawn from that character and with moving dashes; deleting it there
// rewrites the owner's row at once.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { launchApp } from '../lib/app.mjs';
import { clickButton, clickElement, findCss, findOnCanvas, navigate, select, sql, useFullWindow, waitForDashboard, waitForGone } from './frame-helpers.mjs';
import { linkEndGaps } from './link-ends.mjs';

const SHEET = '[data-testid=character-sheet]';
const GRAPH = '[data-testid=relation-graph]';
const WAIT = 10_000;

describe('the relationship graph', () => {
  let app;
  let ana;
  let juan;

  before(async () => {
    app = await launchApp();
    await useFullWindow(app);
    await waitForDashboard(app);
    const { 1: novelId } = await sql(app, `INSERT INTO novels (title) VALUES ('Las Mareas')`);
    ({ 1: ana } = await sql(app, 'INSERT INTO characters (novel_id, name) VALUES ($1, $2)', [novelId, 'Ana']));
    ({ 1: juan } = await sql(app, 'INSERT INTO characters (novel_id, name) VALUES ($1, $2)', [novelId, 'Juan']));
    await sql(app, 'INSERT INTO characters (novel_id, name) VALUES ($1, $2)', [novelId, 'Eva']);
    await navigate(app, 'Personajes');
  });
  after(() => app?.close());

  const relationsOf = async (id) => JSON.parse((await select(app, 'SELECT metadata FROM characters WHERE id = $1', [id]))[0].metadata ?? '{}').relationships;
  const openRelations = async (name) => {
    await clickElement(app, await app.driver.wait(async () => (await app.driver.findElements(By.xpath(`//*[@data-testid='character-card'][.//*[normalize-space(.)='${name}']]`)))[0], WAIT));
    await findCss(app, SHEET);
    await clickButton(app, 'Relaciones', `${SHEET} .cs-sections`);
    await findOnCanvas(app, `${GRAPH} [data-testid=relation-node]`);
  };

  test('links Ana to Juan as Romance through "Establecer Vínculos" and saves the sheet', async () => {
    await openRelations('Ana');
    await app.waitForText(`${GRAPH} [data-testid=relation-node-count]`, '1 Nodos');
    await clickButton(app, 'Agregar Relación', GRAPH);
    const dialog = '[data-testid=link-dialog]';
    await app.waitForText(dialog, 'Escribe para buscar resultados');
    await (await findCss(app, `${dialog} input[placeholder="Buscar personaje por nombre..."]`)).sendKeys('ju');
    await clickButton(app, 'JuanPERSONAJE', dialog);
    await (await findCss(app, `${dialog} select`)).sendKeys('Romance');
    await clickButton(app, 'Confirmar (1)', dialog);
    await waitForGone(app, dialog);
    await app.waitForText(`${GRAPH} [data-testid=relation-edge-count]`, '1 Enlaces');
    assert.equal(await relationsOf(ana), undefined, 'nothing stored before the sheet is saved');
    await clickElement(app, await findCss(app, '[aria-label="Guardar personaje"]'));
    await waitForGone(app, SHEET);
    assert.deepEqual(await relationsOf(ana), [{ targetId: `character-${juan}`, type: 'Romance', description: '' }]);
  });

  test('shows the tie on Juan’s graph reversed and animated; deletes it from Ana’s row once the database takes the write', async () => {
    await openRelations('Juan');
    await app.waitForText(`${GRAPH} [data-testid=relation-edge-count]`, '1 Enlaces');
    await app.waitForText(`${GRAPH} [data-testid=relation-involved]`, '1 Total');
    // Edges are drawn once both ends are measured.
    await findOnCanvas(app, `${GRAPH} [aria-label="Eliminar relación"]`);
    assert.equal(await app.run(`return getComputedStyle(document.querySelector('[data-testid=relation-line]')).animationName`), 'canvas-link-dash', 'Romance moves');
    // Drawn from the current character: its node sits above the other one in the layered layout.
    const tops = await app.run(`return Object.fromEntries([...document.querySelectorAll('.react-flow__node')].map((node) => [node.dataset.id, node.getBoundingClientRect().top]))`);
    assert.ok(tops[`character-${juan}`] < tops[`character-${ana}`], `Juan above Ana: ${JSON.stringify(tops)}`);
    // The badges' sizes and handles are declared, not measured: the tie must still end on the handles drawn.
    const ends = await linkEndGaps(app, GRAPH, '[data-testid=relation-line]');
    assert.equal(ends.links, 1);
    assert.ok(ends.worst < 1, `the tie ends on its handles: ${JSON.stringify(ends)}`);
    await app.screenshot('relation-graph-1280x800');

    const deleteTie = async () => {
      await clickElement(app, await findOnCanvas(app, `${GRAPH} [aria-label="Eliminar relación"]`));
      await app.waitForText('.dialog-panel', 'Se borrará de forma permanente el vínculo de "Romance".');
      await clickButton(app, 'Sí, Borrar', '.dialog-panel');
      await waitForGone(app, '.dialog-panel');
    };
    // A refused write leaves Ana's row and the graph as they were.
    await sql(app, `CREATE TRIGGER refuse_tie BEFORE UPDATE OF metadata ON characters WHEN OLD.id = ${ana} BEGIN SELECT RAISE(ABORT, 'refused'); END`);
    await deleteTie();
    await app.run('return new Promise((done) => setTimeout(done, 500))');
    assert.equal((await relationsOf(ana)).length, 1);
    await app.waitForText(`${GRAPH} [data-testid=relation-edge-count]`, '1 Enlaces');
    await sql(app, 'DROP TRIGGER refuse_tie');

    await deleteTie();
    await app.driver.wait(async () => (await relationsOf(ana))?.length === 0, WAIT, 'the tie removed from Ana’s row');
    await app.waitForText(`${GRAPH} [data-testid=relation-node-count]`, '1 Nodos');
  });
});
