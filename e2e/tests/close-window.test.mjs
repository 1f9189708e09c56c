// Closing the window with the text still inside the editor's one-second
// pause: the page gets to write it before the window goes.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { launchApp } from '../lib/app.mjs';
import { appEnvironment } from '../lib/home.mjs';
import { findCss, sql, waitForDashboard } from './frame-helpers.mjs';

const run = promisify(execFile);
const E2E_DIR = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const HARNESS = path.resolve(path.dirname(path.resolve(E2E_DIR, process.env.QM_APP ?? '../build/quillmere')),
  'quillmere-harness');

/** Reads the closed app's database through the host's own harness. */
async function selectAfterExit(dirs, query) {
  const lines = [
    { id: 1, cmd: 'plugin:sql|load', args: { db: 'sqlite:quillmere.db' } },
    { id: 2, cmd: 'plugin:sql|select', args: { db: 'sqlite:quillmere.db', query, values: [] } },
  ];
  const child = execFile(HARNESS, [], { env: appEnvironment(dirs, '') });
  child.stdin.end(lines.map((line) => JSON.stringify(line)).join('\n') + '\n');
  let output = '';
  for await (const chunk of child.stdout) output += chunk;
  const answer = output.split('\n').filter(Boolean).map((line) => JSON.parse(line)).find((line) => line.id === 2);
  assert.ok(answer?.ok, `the select failed: ${JSON.stringify(answer)}`);
  return answer.result;
}

describe('closing the window', () => {
  let app;
  before(async () => {
    app = await launchApp();
    await waitForDashboard(app);
  });
  after(() => app?.close());

  test('keeps the text typed just before, inside the save pause', async () => {
    const [, novelId] = await sql(app, `INSERT INTO novels (title, categories, tags) VALUES ('Última Luz', '[]', '[]')`);
    await app.driver.get(`quillmere://localhost/novelas/editor?id=${novelId}&newChapter=true`);
    const editor = await findCss(app, '.ProseMirror');
    await editor.click();
    await editor.sendKeys('Las últimas palabras antes de cerrar');
    // At once, well inside the one-second pause: the window manager's close.
    // Debian's own Python, where python3-xlib is installed.
    await run('/usr/bin/python3', [path.join(E2E_DIR, 'lib', 'close_window.py'), app.display.display, 'Quillmere', '10']);

    const rows = await selectAfterExit(app.dirs, 'SELECT content, word_count FROM chapters');
    assert.deepEqual(rows, [{ content: '<p>Las últimas palabras antes de cerrar</p>', word_count: 6 }]);
  });
});
