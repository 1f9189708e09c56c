// Links that leave the app: a click on a target="_blank" link to the web or
// to a mail address goes to the desktop's default program and the app page
// stays put; other links are left to the page.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { APP_URL, launchApp } from '../lib/app.mjs';
import { installFakeBrowser } from '../lib/home.mjs';
import { waitFor } from '../lib/processes.mjs';

describe('external links', () => {
  let app;
  let opened;
  before(async () => {
    app = await launchApp({
      prepareHome: (dirs) => {
        opened = installFakeBrowser(dirs);
      },
    });
    // Listeners of our own, added after the bridge's: they record whether the
    // click had already been taken care of, then keep the page from leaving.
    await app.run(`
      window.__clicks = [];
      document.addEventListener('click', (event) => {
        window.__clicks.push({ id: event.target.id, handled: event.defaultPrevented });
        event.preventDefault();
      });
      window.__pageMark = 'still here';
      for (const [id, href, target] of [
        ['web', 'https://example.com/x', '_blank'],
        ['same-window', 'https://example.com/same-window', ''],
        ['mail', 'mailto:editor@example.com', '_blank'],
      ]) {
        const link = document.createElement('a');
        Object.assign(link, { id, href, textContent: id });
        if (target) link.target = target;
        link.style.display = 'block';
        document.body.append(link);
      }`);
  });
  after(() => app?.close());

  const click = (id) => app.driver.findElement(By.id(id)).click();
  const pageUnchanged = async () => {
    assert.equal(await app.driver.getCurrentUrl(), APP_URL);
    assert.equal(await app.run('return window.__pageMark'), 'still here', 'the page was not reloaded');
  };

  test('a target="_blank" https link opens in the default browser', async () => {
    await click('web');
    await waitFor(() => opened().length > 0, { message: 'the fake browser to be started' });
    assert.deepEqual(opened(), ['https://example.com/x']);
    assert.deepEqual(await app.run('return window.__clicks'), [{ id: 'web', handled: true }]);
    await pageUnchanged();
  });

  test('a link without target="_blank" is left to the page', async () => {
    await click('same-window');
    assert.deepEqual((await app.run('return window.__clicks')).at(-1), { id: 'same-window', handled: false });
    // Anything opened for the click above would be requested before this one.
    await click('mail');
    await waitFor(() => opened().includes('mailto:editor@example.com'), { message: 'the mail link to be opened' });
    assert.deepEqual(opened(), ['https://example.com/x', 'mailto:editor@example.com']);
    await pageUnchanged();
  });
});
