// The command bridge's gatekeeping, seen from pages: commands that are not
// granted, files outside the Documents folder, addresses outside the open
// scope, and pages that are not the app's own.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { APP_URL, launchApp } from '../lib/app.mjs';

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

      // A message exactly as the app's bridge sends it, to replay elsewhere:
      // if the host trusted whatever the message carries, the replay would work.
      genuineMessage = await app.driver.executeAsyncScript(`
        const done = arguments[0];
        const handler = window.webkit.messageHandlers.quillmere;
        const send = handler.postMessage;
        let sent = null;
        // The page sends its own commands meanwhile: keep only ours.
        handler.postMessage = function (text) {
          if (JSON.parse(text).cmd === 'plugin:app|version') sent = text;
          return send.call(this, text);
        };
        window.__QUILLMERE__.invoke('plugin:app|version').then(
          () => { delete handler.postMessage; done(sent); },
          (error) => { delete handler.postMessage; done(null); });`);
      assert.equal(typeof genuineMessage, 'string', 'the bridge sends its messages as text');
    });
    after(async () => {
      server?.close();
      await app.openStartPage();
    });

    // Posts raw messages to the host from the current page and returns the
    // parsed answers, or null when the page has no route to the host at all.
    const postFromPage = (messages) =>
      app.driver.executeAsyncScript(
        `const [messages, done] = arguments;
         const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quillmere;
         if (!handler) return done(null);
         Promise.all(messages.map((message) => handler.postMessage(message)))
           .then((answers) => done(answers.map((answer) => JSON.parse(answer))),
                 (error) => done(messages.map(() => ({ ok: false, error: String(error) }))));`,
        messages,
      );

    test('the captured message is accepted from the app itself', async () => {
      const [answer] = await postFromPage([genuineMessage]);
      assert.deepEqual(answer, { ok: true, result: '1.0.0' });
    });

    for (const [where, url] of [
      ['a data: page', () => 'data:text/html,<!doctype html><title>data</title><p>A data page</p>'],
      ['an http page on 127.0.0.1', () => `http://127.0.0.1:${server.address().port}/page.html`],
    ]) {
      test(`${where} gets no bridge and its messages are refused`, async () => {
        await app.driver.get(url());
        assert.notEqual(await app.driver.getCurrentUrl(), APP_URL);
        assert.equal(await app.run('return typeof window.__QUILLMERE__'), 'undefined');

        const forged = JSON.stringify({ token: 'guess', cmd: 'plugin:app|version', args: '{}', body: null, headers: {} });
        const answers = await postFromPage([forged, genuineMessage]);
        if (answers === null) return; // no message handler at all: nothing can reach the host
        for (const [index, answer] of answers.entries()) {
          assert.equal(answer.ok, false, `message ${index} is refused: ${JSON.stringify(answer)}`);
          assert.equal(typeof answer.error, 'string');
          assert.equal(answer.result, undefined);
        }
      });
    }
  });
});
