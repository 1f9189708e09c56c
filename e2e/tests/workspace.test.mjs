// The novel workspace and the chapter editor in the real window: a new
// chapter on arrival, typing with the one-second save, the daily goal's
// toast, a snapshot taken and restored, and a lexicon word marked.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { launchApp } from '../lib/app.mjs';
import { clickButton, clickElement, findCss, select, sql, useFullWindow, waitForDashboard } from './frame-helpers.mjs';

const WAIT = 10_000;
const BRAVO = '¡Bravo! Objetivo diario alcanzado. Racha de 1 días.';

describe('the novel workspace and the chapter editor', () => {
  let app;
  let novelId;
  let chapter;

  before(async () => {
    app = await launchApp();
    await useFullWindow(app);
    await waitForDashboard(app);
    await sql(app, 'UPDATE settings SET daily_goal = 10 WHERE id = 1');
    ({ 1: novelId } = await sql(app, `INSERT INTO novels (title, categories, tags) VALUES ('La Torre de Sal', '["Fantasía"]', '[]')`));
  });
  after(() => app?.close());

  const chapterRow = async () => (await select(app, 'SELECT * FROM chapters WHERE novel_id = $1', [novelId]))[0];
  const today = () => app.run('return new Date().toISOString().slice(0, 10)');
  const todayStats = async () => (await select(app, 'SELECT * FROM writing_stats WHERE date = $1', [await today()]))[0];
  const until = (condition, message) => app.driver.wait(condition, WAIT, message);
  const manuscript = () => findCss(app, '.ProseMirror');
  const toastsWith = (text) =>
    app.run(`return [...document.querySelectorAll('.toast')].filter((t) => t.textContent.includes(arguments[0])).length`, text);
  /**
   * Types at the end of the manuscript (or over all of it) as the keyboard
   * would. Keys go to the focused element: sending them to the element
   * itself would move the caret to its end and lose a selection.
   *
   * The editor's focus command focuses at once and again in the next
   * animation frame, which a busy page can hold back for a good part of a
   * second. The script returns from a frame callback queued after the
   * editor's, so that second focus has happened by then and cannot take the
   * keyboard away from the control the test turns to next.
   */
  const typeInManuscript = async (text, { replaceAll = false } = {}) => {
    const focused = await app.driver.executeAsyncScript(
      `const [replaceAll, done] = arguments;
       const editor = document.querySelector('.ProseMirror').editor;
       if (replaceAll) editor.chain().focus().selectAll().run(); else editor.commands.focus('end');
       requestAnimationFrame(() => done(editor.view.hasFocus()));`,
      replaceAll,
    );
    assert.ok(focused, 'the manuscript has the keyboard');
    await app.driver.actions().sendKeys(text).perform();
  };
  /** Clicks a control shown only on pointing, as the writer's pointer would reveal it. */
  const clickHidden = (css) => app.run(`document.querySelector(arguments[0]).click()`, css);

  test('opens a new chapter on arrival with newChapter=true and drops the parameter', async () => {
    await app.driver.get(`quillmere://localhost/novelas/editor?id=${novelId}&newChapter=true`);
    await findCss(app, '[data-testid=chapter-editor]');
    await until(async () => (await app.driver.getCurrentUrl()).endsWith(`/novelas/editor?id=${novelId}`), 'the address without newChapter');
    chapter = await chapterRow();
    assert.deepEqual([chapter.title, chapter.order_index, chapter.status], ['Capítulo 1', 1, 'draft']);
    assert.equal((await select(app, 'SELECT COUNT(*) AS n FROM chapters WHERE novel_id = $1', [novelId]))[0].n, 1);
  });

  test('stores two typed paragraphs after the pause, counts today’s words and shows the goal toast once', async () => {
    const editor = await manuscript();
    await editor.click();
    await editor.sendKeys('Había una vez un faro', Key.ENTER, 'junto al mar salado y frío');
    await app.waitForText('[data-testid=word-count]', '11 Palabras');
    await until(async () => (await chapterRow()).word_count === 11, 'the chapter saved with 11 words');
    const saved = await chapterRow();
    assert.equal(saved.content, '<p>Había una vez un faro</p><p>junto al mar salado y frío</p>');
    const stats = await todayStats();
    assert.deepEqual([stats.words_count, stats.goal], [11, 10]);
    await app.waitForText('.toast-stack', BRAVO);
    assert.equal((await select(app, 'SELECT streak FROM settings WHERE id = 1'))[0].streak, 1);

    await app.driver.wait(async () => (await toastsWith(BRAVO)) === 0, WAIT, 'the goal toast to go after three seconds');
    await typeInManuscript(' otra vez');
    await until(async () => (await chapterRow()).word_count === 13, 'the second save');
    assert.equal((await todayStats()).words_count, 13);
    assert.equal(await toastsWith(BRAVO), 0, 'the goal toast is shown once a day');
    await app.screenshot('workspace-editor-1280x800');
  });

  test('takes a snapshot and restores it over a later text', async () => {
    await clickElement(app, await findCss(app, 'button[aria-label="Historial de Versiones"]'));
    await clickButton(app, 'Crear Respaldo');
    const name = await findCss(app, '[role=dialog] input');
    await name.sendKeys('Antes del cambio');
    await clickButton(app, 'Guardar Versión');
    await app.waitForText('[data-testid=history-panel]', 'Antes del cambio');

    await typeInManuscript('Nada', { replaceAll: true });
    await until(async () => (await chapterRow()).word_count === 1, 'the replaced text saved');
    await clickHidden('[data-testid=snapshot] button[aria-label="Restaurar versión"]');
    await clickButton(app, 'Restaurar');
    await until(async () => (await chapterRow()).word_count === 13, 'the restored text saved');
    assert.match((await chapterRow()).content, /^<p>Había una vez un faro<\/p>/);
    assert.equal((await todayStats()).words_count, 25, 'the restored words count as written again');
  });

  test('adds a lexicon word that the manuscript then marks', async () => {
    await typeInManuscript(' Zarek llegó.');
    await clickButton(app, 'Lexicón');
    const word = await findCss(app, '[data-testid=lexicon-panel] input');
    await word.sendKeys('Zarek', Key.ENTER);
    await app.waitForText('[data-testid=editor-toast]', '"Zarek" agregada al lexicón');
    const marked = await findCss(app, '.ProseMirror .lexicon-word');
    assert.equal(await marked.getText(), 'Zarek');
    assert.equal(await marked.getAttribute('spellcheck'), 'false');
    assert.deepEqual(
      (await select(app, 'SELECT word, type FROM lexicon WHERE novel_id = $1', [novelId])).map((row) => [row.word, row.type]),
      [['Zarek', 'fantasy']],
    );
    await app.screenshot('workspace-editor-lexicon-1280x800');
  });

  test('finishes editing with the pending text stored and shows the chapter in the list', async () => {
    await typeInManuscript(' Fin');
    await clickButton(app, 'Finalizar Edición');
    await findCss(app, '[data-testid=chapter-card]');
    await until(async () => (await chapterRow()).content.includes('Fin</p>'), 'the pending text stored on leaving');
    const words = (await chapterRow()).word_count;
    await app.waitForText('[data-testid=chapter-words]', `${words} palabras`);
    assert.equal(await (await app.driver.findElement(By.css('[data-testid=total-words]'))).getText(), String(words));
    await app.screenshot('workspace-1280x800');
  });
});
