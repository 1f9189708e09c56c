// The command bridge's gatekeeping, seen from pages: commands that are not
// granted, files outside the Documents folder, addresses outside the open
// scope, and pages and frames that are not the app's own.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { APP_URL, launchApp } from '../lib/app.mjs';
import { waitFor } from '../lib/processes.mjs';

describe('the command bridge', () => {
  let app;
  before(async () => {
    app = await launchApp({
      prepareHome: ({ home, documents, downloads }) => {
        mkdirSync(path.join(documents, 'chapters'));
        writeFileSync(path.join(documents, 'chapters', 'one.txt'), 'Érase una vez');
        writeFileSync(path.join(downloads, 'private.txt'), 'not for the page');
        writeFileSync(path.join(home, 'private.txt'), 'not for the page');
      },
    });
  });
  after(() => app?.close());

  test('refuses what is not granted and still serves what is', async () => {
    const refused = {
      'a file outside Documents': ['plugin:fs|read_file', { path: '/etc/passwd' }],
      'a file in Downloads': ['plugin:fs|read_file', { path: path.join(app.downloads, 'private.txt') }],
      'a way out of Documents through ..': [
        'plugin:fs|read_file',
        { path: `${app.documents}/chapters/../../private.txt` },
      ],
      'a command the app does not grant': ['plugin:sql|close', { db: 'sqlite:quillmere.db' }],
      'an unknown command': ['plugin:nothing|here', {}],
      'an unknown service command': ['plugin:fs|remove', { path: path.join(app.documents, 'chapters', 'one.txt') }],
      'a file address for the browser': ['plugin:shell|open', { path: 'file:///etc/passwd' }],
      'an address with a line break': ['plugin:shell|open', { path: 'https://evil.example/\nfile:///etc/passwd' }],
      'a mail that attaches a file': ['plugin:shell|open', { path: 'mailto:a@example.com?attach=/etc/passwd' }],
    };
    for (const [what, [command, args]] of Object.entries(refused)) {
      const answer = await app.invoke(command, args);
      assert.equal(answer.ok, false, `${what} (${command}) is refused, got ${JSON.stringify(answer)}`);
      assert.equal(typeof answer.error, 'string');
      assert.notEqual(answer.error, '', `${what} is refused with a reason`);
    }

    assert.deepEqual(await app.invoke('plugin:app|version'), { ok: true, value: '1.0.0' });
    const read = await app.invoke('plugin:fs|read_file', { path: path.join(app.documents, 'chapters', 'one.txt') });
    assert.equal(read.ok, true, read.error);
    assert.equal(Buffer.from(read.value).toString('utf8'), 'Érase una vez');
  });

  test('reports the main window: its title and its first size', async () => {
    assert.deepEqual(await app.invoke('plugin:window|title'), { ok: true, value: 'Quillmere' });
    assert.deepEqual(await app.invoke('plugin:window|inner_size'), { ok: true, value: { width: 800, height: 600 } });
    const other = await app.invoke('plugin:window|set_fullscreen', { label: 'other', value: true });
    assert.equal(other.ok, false, 'only the main window exists');
  });

  describe('in a page that is not the app\'s own', () => {
    let server;
    let genuineMessage;
    before(async () => {
      server = http.createServer((request, response) => {
        response.writeHead(200, { 'content-type': 'text/html' });
        response.end('<!doctype html><title>elsewhere</title><p>A page from elsewhere</p>');
      });
      await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

      // A message exactly as the app's bridge hands it on, to replay elsewhere.
      genuineMessage = await app.driver.executeAsyncScript(`
        const done = arguments[0];
        let sent = null;
        const keep = (event) => {
          // The page sends its own commands meanwhile: keep only ours.
          if (JSON.parse(event.detail).cmd === 'plugin:app|version') sent = event.detail;
        };
        document.addEventListener('quillmere:request', keep);
        window.__QUILLMERE__.invoke('plugin:app|version').finally(() => {
          document.removeEventListener('quillmere:request', keep);
          done(sent);
        });`);
      assert.equal(typeof genuineMessage, 'string', 'the bridge hands its messages on as text');
    });
    after(async () => {
      server?.close();
      await app.openStartPage();
    });

    // Hands raw messages on from the current page, as the bridge would, and
    // returns the answers that come back within a second (or none).
    const replay = (messages) =>
      app.driver.executeAsyncScript(
        `const [messages, done] = arguments;
         const answers = [];
         document.addEventListener('quillmere:answer', (event) => answers.push(JSON.parse(event.detail)));
         for (const message of messages) {
           document.dispatchEvent(new CustomEvent('quillmere:request', { detail: message }));
         }
         setTimeout(() => done(answers), 1000);`,
        messages,
      );
    const handlerIn = 'return typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quillmere)';

    test('the app page answers the captured message, yet has no handler of its own to post to', async () => {
      const { id } = JSON.parse(genuineMessage);
      // The page's own commands are answered meanwhile, too.
      const answers = (await replay([genuineMessage])).filter((answer) => answer.id === id);
      assert.deepEqual(answers, [{ id, ok: true, result: '1.0.0' }]);
      assert.equal(await app.run(handlerIn), 'undefined');
    });

    for (const [where, url] of [
      ['a data: page', () => 'data:text/html,<!doctype html><title>data</title><p>A data page</p>'],
      ['an http page on 127.0.0.1', () => `http://127.0.0.1:${server.address().port}/page.html`],
    ]) {
      test(`${where} gets no bridge and no way to the host`, async () => {
        await app.driver.get(url());
        assert.notEqual(await app.driver.getCurrentUrl(), APP_URL);
        assert.equal(await app.run('return typeof window.__QUILLMERE__'), 'undefined');
        assert.equal(await app.run(handlerIn), 'undefined');
        assert.deepEqual(await replay([genuineMessage]), [], 'nothing relays messages to the host');
      });
    }

    test('iframes of the app page get no bridge and no handler', async () => {
      await app.openStartPage();
      await app.run(
        `for (const [id, src] of arguments[0]) {
           const frame = document.createElement('iframe');
           frame.id = id;
           frame.src = src;
           document.body.append(frame);
         }`,
        [
          ['remote', `http://127.0.0.1:${server.address().port}/framed.html`],
          ['own', 'quillmere://localhost/index.html'],
        ],
      );
      for (const id of ['remote', 'own']) {
        await app.driver.switchTo().frame(await app.driver.findElement(By.id(id)));
        try {
          await waitFor(() => app.run('return document.readyState === "complete"'), { message: `frame ${id} to load` });
          assert.equal(await app.run('return typeof window.__QUILLMERE__'), 'undefined', id);
          assert.equal(await app.run(handlerIn), 'undefined', id);
        } finally {
          await app.driver.switchTo().defaultContent();
        }
      }
    });
  });
});
