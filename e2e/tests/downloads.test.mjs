// Files the page hands to the web view as downloads (backups, exports) land
// in the user's Downloads folder under the suggested name, never over an
// existing file.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { APP_URL, launchApp } from '../lib/app.mjs';
import { waitFor } from '../lib/processes.mjs';

describe('downloads from the page', () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(() => app?.close());

  // The way the UI saves a file: a blob behind an <a download> link.
  const downloadFromPage = (name, content) =>
    app.run(
      `const [name, content] = arguments;
       const link = document.createElement('a');
       link.download = name;
       link.href = URL.createObjectURL(new Blob([content], { type: 'application/json' }));
       document.body.append(link);
       link.click();
       link.remove();`,
      name,
      content,
    );

  const contentOf = (name) => {
    try {
      return readFileSync(path.join(app.downloads, name), 'utf8');
    } catch {
      return undefined;
    }
  };

  const waitForFile = (name, content) =>
    waitFor(() => contentOf(name) === content, {
      message: `"${name}" in ${app.downloads} with the downloaded content; folder has ${JSON.stringify(readdirSync(app.downloads))}`,
    });

  test('keep the suggested name, and a second one of that name gets a number', async () => {
    const first = JSON.stringify({ backup: 1, title: 'Capítulo uno' });
    const second = JSON.stringify({ backup: 2, title: 'Capítulo dos' });

    await downloadFromPage('copia de seguridad.json', first);
    await waitForFile('copia de seguridad.json', first);

    await downloadFromPage('copia de seguridad.json', second);
    await waitForFile('copia de seguridad (1).json', second);

    assert.equal(contentOf('copia de seguridad.json'), first, 'the first file is left as it was');
    await waitFor(() => readdirSync(app.downloads).length === 2, {
      message: `only the two downloads in ${app.downloads}: ${JSON.stringify(readdirSync(app.downloads))}`,
    });
    assert.deepEqual(readdirSync(app.downloads).sort(), ['copia de seguridad (1).json', 'copia de seguridad.json']);
    assert.equal(await app.driver.getCurrentUrl(), APP_URL, 'the page stays where it was');
  });
});
