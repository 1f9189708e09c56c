// The plot board in the real window: a card dragged, two chapters joined
// with a coloured connection, a sticky note written; after a restart all
// three are back. The note's text is stored when the board closes. A new
// note lands in view beside the cards; in full screen the board's dialogs
// and toasts show inside it.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchApp } from '../lib/app.mjs';
import { clickButton, clickElement, findCss, findOnCanvas, restartApp, select, sql, useFullWindow, waitForDashboard } from './frame-helpers.mjs';
import { settleForPicture } from './sample-library.mjs';

const WAIT = 10_000;
const BOARD = '[data-testid=plot-board]';

describe('the plot board', () => {
  let app;
  let novelId;
  let chapterIds;

  before(async () => {
    app = await launchApp();
    await useFullWindow(app);
    await waitForDashboard(app);
    ({ 1: novelId } = await sql(app, `INSERT INTO novels (title) VALUES ('Mapa de Ceniza')`));
    chapterIds = [];
    for (const [index, title] of ['El Puerto', 'La Tormenta', 'El Naufragio'].entries()) {
      const { 1: id } = await sql(app, 'INSERT INTO chapters (novel_id, title, order_index, tension_level) VALUES ($1, $2, $3, $4)', [
        novelId,
        title,
        index + 1,
        7,
      ]);
      chapterIds.push(id);
    }
  });
  after(() => app?.close());

  const until = (condition, message) => app.driver.wait(condition, WAIT, message);
  const openBoard = async () => {
    await app.driver.get(`quillmere://localhost/novelas/editor?id=${novelId}`);
    await clickElement(app, await findCss(app, '[aria-label="Tablero de Trama"]'));
    await findOnCanvas(app, `${BOARD} [data-testid=plot-card]`);
    // The board is the chapter list's third view, below the novel's header: the writer scrolls down to it.
    await app.run(`document.querySelector('${BOARD}').scrollIntoView({ block: 'center' })`);
  };
  const card = (id) => findOnCanvas(app, `${BOARD} .react-flow__node[data-id="${id}"]`);
  /** Window rectangles of the new note, the cards, the board and the dialog backdrop, and what is in full screen. */
  const boxes = () =>
    app.run(`
      const rect = (element) => element && (({ left, top, right, bottom }) => ({ left, top, right, bottom }))(element.getBoundingClientRect());
      return {
        note: rect(document.querySelector('[data-testid=plot-note]')),
        cards: [...document.querySelectorAll('[data-testid=plot-card]')].map(rect),
        board: rect(document.querySelector('${BOARD}')),
        backdrop: rect(document.querySelector('.dialog-backdrop')),
        window: { left: 0, top: 0, right: innerWidth, bottom: innerHeight },
        fullScreen: document.fullscreenElement?.dataset.testid ?? null,
        dialogInFullScreen: !!document.fullscreenElement?.querySelector('.dialog-backdrop'),
        toastInFullScreen: !!document.fullscreenElement?.querySelector('.toast'),
      };`);
  const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  /** Draws a connection from one card's right side to another's left side, up to the prompt for its name. */
  const draw = async (source, target) => {
    const from = await (await card(source)).findElement({ css: '.react-flow__handle-right' });
    const to = await (await card(target)).findElement({ css: '.react-flow__handle-left' });
    await app.driver.actions().move({ origin: from }).press().move({ origin: 'pointer', x: 30, y: 10 }).move({ origin: to }).release().perform();
    await findCss(app, '[data-testid=prompt-dialog]');
    await app.waitForText('[data-testid=prompt-dialog] .dialog-title', 'Planear Conexión Narrativa');
    // Drawn from inside the board, its backdrop still covers the whole window.
    const { backdrop, window } = await boxes();
    assert.deepEqual(backdrop, window);
  };
  const connect = async (source, target, label, color) => {
    await draw(source, target);
    await (await findCss(app, '[data-testid=prompt-dialog] input')).sendKeys(label);
    if (color) await clickElement(app, await findCss(app, `[data-testid=prompt-dialog] [aria-label="${color}"]`));
    await clickButton(app, 'Confirmar', '[data-testid=prompt-dialog]');
  };
  const storedPosition = async (id) =>
    JSON.parse((await select(app, 'SELECT metadata FROM chapters WHERE id = $1', [id]))[0].metadata ?? '{}').position;

  test('lays unplaced cards on the grid with their tension dots', async () => {
    await openBoard();
    const places = await app.run(
      `return [...document.querySelectorAll('.react-flow__node-chapter')].map((node) => node.style.transform)`,
    );
    assert.deepEqual(places, ['translate(0px, 0px)', 'translate(400px, 0px)', 'translate(800px, 0px)']);
    assert.equal(await app.run(`return document.querySelectorAll('[data-testid=plot-card] .plot-tension-dot.is-lit').length`), 9);
    await app.waitForText('[data-testid=plot-chapter-count]', '3 Capítulos');
  });

  test('draws the cards on the mini-map and pans the board by dragging on it', async () => {
    const shapes = await app.run(
      `return [...document.querySelectorAll('[data-testid=board-minimap] path[fill]')].map((path) => [path.getAttribute('fill'), path.getAttribute('d').split('M').length - 1])`,
    );
    assert.deepEqual(shapes.slice(0, -1), [['#ec4899', 3]], 'one pink rectangle per card, then the dimming mask');
    const panX = () => app.run(`return new DOMMatrix(getComputedStyle(document.querySelector('${BOARD} .react-flow__viewport')).transform).e`);
    const before = await panX();
    const minimap = await findCss(app, '[data-testid=board-minimap] svg');
    const drag = (x) => app.driver.actions().move({ origin: minimap }).press().move({ origin: 'pointer', x, y: 0 }).release().perform();
    await drag(20);
    assert.ok((await panX()) < before, 'the view moved right over the board');
    await drag(-20);
    assert.ok(Math.abs((await panX()) - before) < 5, 'and back');
  });

  test('stores a dragged card where it was dropped', async () => {
    const first = await card(chapterIds[0]);
    const title = await first.findElement({ css: '.plot-card-title' });
    await app.driver.actions().move({ origin: title }).press().move({ origin: 'pointer', x: 40, y: 30 }).move({ origin: 'pointer', x: 60, y: 60 }).release().perform();
    await until(async () => (await storedPosition(chapterIds[0])) !== undefined, 'the dropped position stored');
    const position = await storedPosition(chapterIds[0]);
    assert.ok(position.x > 0 && position.y > 0, `moved right and down: ${JSON.stringify(position)}`);
  });

  test('joins two chapters with a labelled, coloured connection', async () => {
    await connect(chapterIds[1], chapterIds[2], 'Causa del naufragio', '#10b981');
    await until(async () => (await select(app, 'SELECT * FROM plot_edges')).length === 1, 'the connection stored');
    const [edge] = await select(app, 'SELECT novel_id, source, target, label, type, metadata FROM plot_edges');
    assert.deepEqual(edge, {
      novel_id: novelId,
      source: String(chapterIds[1]),
      target: String(chapterIds[2]),
      label: 'Causa del naufragio',
      type: 'custom',
      metadata: '{"color":"#10b981"}',
    });
    await app.waitForText('[data-testid=plot-connection-count]', '1 Conexiones');
  });

  test('keeps the stored connections whole when the database refuses one of them', async () => {
    await sql(
      app,
      `CREATE TRIGGER refuse_edge BEFORE INSERT ON plot_edges WHEN NEW.label = 'Rechazada' BEGIN SELECT RAISE(ABORT, 'refused'); END`,
    );
    await connect(chapterIds[0], chapterIds[1], 'Rechazada');
    // The board keeps what the writer drew; the table keeps the list it had, not the emptied one.
    await app.waitForText('[data-testid=plot-connection-count]', '2 Conexiones');
    await app.run('return new Promise((done) => setTimeout(done, 500))');
    assert.deepEqual(await select(app, 'SELECT label FROM plot_edges'), [{ label: 'Causa del naufragio' }]);
    await sql(app, 'DROP TRIGGER refuse_edge');
  });

  test('stores a sticky note’s text once the board closes', async () => {
    await clickButton(app, 'Nota', BOARD);
    const note = await findOnCanvas(app, '[data-testid=plot-note] textarea');
    const placed = await boxes();
    const seen = { ...placed.board, top: Math.max(placed.board.top, 0), bottom: Math.min(placed.board.bottom, placed.window.bottom) };
    assert.ok(
      placed.note.left >= seen.left && placed.note.right <= seen.right && placed.note.top >= seen.top && placed.note.bottom <= seen.bottom,
      `the note ${JSON.stringify(placed.note)} lies in the seen part of the board ${JSON.stringify(seen)}`,
    );
    assert.ok(!placed.cards.some((shown) => overlap(shown, placed.note)), 'the note covers no card');
    await note.sendKeys('Revelar el mapa aquí');
    // Leaving the board right away sends what is still waiting for the pause.
    await clickElement(app, await findCss(app, '[aria-label="Vista de Lista"]'));
    await until(async () => {
      const [{ plotting_data: data }] = await select(app, 'SELECT plotting_data FROM novels WHERE id = $1', [novelId]);
      return JSON.parse(data).nodes?.[0]?.data?.content === 'Revelar el mapa aquí';
    }, 'the note stored');
  });

  test('brings positions, connection and note back after a restart', async () => {
    const moved = await storedPosition(chapterIds[0]);
    app = await restartApp(app);
    await openBoard();
    await card(chapterIds[0]);
    const place = await app.run(`return document.querySelector('.react-flow__node[data-id="${chapterIds[0]}"]').style.transform`);
    // The style rounds to six digits.
    const [x, y] = /translate\((.+)px, (.+)px\)/.exec(place).slice(1).map(Number);
    assert.ok(Math.abs(x - moved.x) < 1e-3 && Math.abs(y - moved.y) < 1e-3, `${place} is where ${JSON.stringify(moved)} was stored`);
    await app.waitForText('[data-testid=plot-connection]', 'Causa del naufragio');
    await findOnCanvas(app, '[data-testid=plot-note] textarea');
    assert.equal(await app.run(`return document.querySelector('[data-testid=plot-note] textarea').value`), 'Revelar el mapa aquí');
  });

  test('fits every card and note clear of its controls and mini-map', async () => {
    await clickElement(app, await findCss(app, `${BOARD} [aria-label="Acercar"]`));
    await clickElement(app, await findCss(app, `${BOARD} [aria-label="Ajustar Vista"]`));
    const placed = () =>
      app.run(`
        const rect = (element) => (({ left, top, right, bottom }) => ({ left, top, right, bottom }))(element.getBoundingClientRect());
        const board = document.querySelector('${BOARD}');
        return {
          board: rect(board),
          nodes: [...board.querySelectorAll('.react-flow__node')].map(rect),
          controls: ['.plot-tools', '.plot-topbar', '[data-testid=board-minimap]', '.canvas-counters'].map((css) => rect(board.querySelector(css))),
        };`);
    const clear = ({ board, nodes, controls }) =>
      nodes.length === 4 &&
      nodes.every(
        (node) =>
          node.left >= board.left && node.right <= board.right && node.top >= board.top && node.bottom <= board.bottom &&
          !controls.some((control) => overlap(control, node)),
      );
    let last;
    await app.driver.wait(async () => clear((last = await placed())), WAIT).catch(() => {});
    assert.ok(clear(last), `every node inside the board and clear of the controls: ${JSON.stringify(last)}`);
    await settleForPicture(app);
    await app.run(`document.querySelector('${BOARD}').scrollIntoView({ block: 'end' })`);
    await app.screenshot('plot-board-1280x800');
  });

  test('shows its dialogs and toasts inside its full screen', async () => {
    await clickElement(app, await findCss(app, `${BOARD} [aria-label="Pantalla completa"]`));
    await until(async () => {
      const { fullScreen, board, window } = await boxes();
      return fullScreen === 'plot-board' && board.right === window.right && board.bottom === window.bottom;
    }, 'the board over the whole screen');
    // Drawn at once: the button's scroll into view must not have moved the board's content.
    await draw(chapterIds[0], chapterIds[2]);
    assert.equal((await boxes()).dialogInFullScreen, true, 'the connection dialog inside the full-screen board');
    await clickButton(app, 'Cancelar', '[data-testid=prompt-dialog]');
    await clickElement(app, await findCss(app, `${BOARD} [aria-label="Reorganizar capítulos"]`));
    await app.waitForText('.toast', 'Distribución reiniciada');
    assert.equal((await boxes()).toastInFullScreen, true, 'the toast inside the full-screen board');
    await clickElement(app, await findCss(app, `${BOARD} [aria-label="Salir de pantalla completa"]`));
    await until(async () => (await boxes()).fullScreen === null, 'full screen left');
    assert.deepEqual(await select(app, 'SELECT label FROM plot_edges'), [{ label: 'Causa del naufragio' }]);
  });
});
