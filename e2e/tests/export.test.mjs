// Exports in the real window: the dialog from the library and from the
// workspace, the chapter menu's exports, and each file landing in the
// temporary Downloads folder, where the readers of each format open it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { launchApp } from '../lib/app.mjs';
import { waitFor } from '../lib/processes.mjs';
import { byText, click, clickButton, clickElement, findCss, navigate, sql, useFullWindow, waitForDashboard, waitForGone } from './frame-helpers.mjs';

const TITLE = 'La sombra del faro';
// 20 × 40 pixels.
const COVER_PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAABQAAAAoCAIAAABxU02MAAAAJElEQVR42mM4YaNBNmIY1TyqeVTzqOZRzaOaRzWPah7VTC4CAMlyqa6YgJXYAAAAAElFTkSuQmCC',
  'base64',
);
const CHAPTERS = [
  ['Uno', '<p>La niebla cubría <em>todo</em> el puerto—dijo.</p><hr><p>Zażółć gęślą jaźń; Καλημέρα; Привет</p>'],
  ['Dos', '<p>El faro seguía <strong>apagado</strong>.</p>'],
];

describe('exporting a novel in the window', () => {
  let app;
  let novelId;
  before(async () => {
    app = await launchApp();
    await useFullWindow(app);
    await waitForDashboard(app);
    const coverDir = path.join(app.documents, 'Quillmere', 'novels', 'export');
    mkdirSync(coverDir, { recursive: true });
    const cover = path.join(coverDir, 'cover_1.png');
    writeFileSync(cover, COVER_PNG);
    [, novelId] = await sql(app, `INSERT INTO novels (title, image, categories, tags) VALUES ($1, $2, '[]', '[]')`, [TITLE, cover]);
    for (const [index, [title, content]] of CHAPTERS.entries()) {
      await sql(app, 'INSERT INTO chapters (novel_id, title, content, order_index, word_count) VALUES ($1, $2, $3, $4, 10)', [
        novelId,
        title,
        content,
        index + 1,
      ]);
    }
  });
  after(() => app?.close());

  const downloaded = (name) =>
    waitFor(() => readdirSync(app.downloads).includes(name), {
      timeout: 60_000,
      message: `"${name}" in Downloads, which holds ${JSON.stringify(readdirSync(app.downloads))}`,
    }).then(() => path.join(app.downloads, name));

  const read = (program, args) => execFileSync(program, args, { encoding: 'utf8', env: { ...process.env, HOME: app.home } });

  /** Exports from the open dialog; returns the path of the file once it is in Downloads and the dialog has closed. */
  const exportFromDialog = async ({ format, layout, name }) => {
    await findCss(app, '[data-testid=export-dialog]');
    await clickElement(app, await findCss(app, `[data-testid=export-dialog] [data-format=${format}]`));
    if (layout) await clickElement(app, await findCss(app, `[data-testid=export-dialog] [data-layout=${layout}]`));
    await clickButton(app, 'Comenzar Exportación', '[data-testid=export-dialog]');
    const file = await downloaded(name);
    await waitForGone(app, '[data-testid=export-dialog]');
    return file;
  };

  const openFromLibrary = async () => {
    await navigate(app, 'Mis Novelas');
    await clickElement(app, await findCss(app, `[aria-label="Opciones de ${TITLE}"]`));
    await click(app, byText('Exportar', 'button'));
  };

  test('from the library: a novel-size PDF, then the same again beside it', async () => {
    await openFromLibrary();
    const first = await exportFromDialog({ format: 'pdf', layout: 'novel', name: 'La_sombra_del_faro_NOVEL.pdf' });
    await app.waitForText('.toast-stack', '¡PDF Generado! La descarga comenzará pronto.');
    assert.match(read('pdfinfo', [first]), /Page size:\s+432 x 648 pts/);
    const text = read('pdftotext', ['-enc', 'UTF-8', first, '-']).replace(/\s+/g, ' ');
    for (const expected of [TITLE, 'La niebla cubría todo el puerto—dijo.', 'Zażółć gęślą jaźń; Καλημέρα; Привет', 'El faro seguía apagado.']) {
      assert.ok(text.includes(expected), `"${expected}" in the PDF text: ${text}`);
    }

    // The dialog opens with the last choices while the library stays open.
    await openFromLibrary();
    assert.equal(await (await findCss(app, '[data-layout=novel]')).getAttribute('aria-pressed'), 'true');
    await exportFromDialog({ format: 'pdf', name: 'La_sombra_del_faro_NOVEL (1).pdf' });
  });

  test('from the library: Word and EPUB', async () => {
    await openFromLibrary();
    const docx = await exportFromDialog({ format: 'docx', layout: 'letter', name: 'La_sombra_del_faro_LETTER.docx' });
    await app.waitForText('.toast-stack', '¡Documento Word listo y descargado!');
    assert.match(read('unzip', ['-p', docx, 'word/document.xml']), /<w:i\/>.*todo/);

    await openFromLibrary();
    const epub = await exportFromDialog({ format: 'epub', name: 'La_sombra_del_faro.epub' });
    await app.waitForText('.toast-stack', '¡EPUB creado con éxito!');
    const entries = read('unzip', ['-Z1', epub]).split('\n');
    assert.equal(entries[0], 'mimetype');
    assert.ok(entries.includes('OEBPS/Images/cover.png'), entries.join(', '));
    assert.match(read('unzip', ['-p', epub, 'OEBPS/Text/chapter1.xhtml']), /<em>todo<\/em>/);
  });

  test('from the workspace: the dialog, and a chapter as PDF and Word from its menu', async () => {
    await app.driver.get(`quillmere://localhost/novelas/editor?id=${novelId}`);
    await findCss(app, '[data-testid=workspace]');
    await clickElement(app, await findCss(app, 'button[title="Configurar y Exportar Obra"]'));
    await exportFromDialog({ format: 'epub', name: 'La_sombra_del_faro (1).epub' });

    for (const [entry, name, message] of [
      ['Exportar PDF', 'Dos.pdf', 'Capítulo exportado a PDF'],
      ['Exportar Word', 'Dos.docx', 'Capítulo exportado a Word'],
    ]) {
      await clickElement(app, await findCss(app, '[aria-label="Opciones de Dos"]'));
      await clickElement(app, await app.driver.findElement(By.xpath(`//button[normalize-space(.)='${entry}']`)));
      await app.waitForText('.toast-stack', message);
      await downloaded(name);
    }
    assert.match(read('pdfinfo', [path.join(app.downloads, 'Dos.pdf')]), /Page size:\s+595\.\d+ x 841\.\d+ pts \(A4\)/);
  });
});
