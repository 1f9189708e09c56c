// The bridge against the page's own scripts: scripts that wrap what the
// bridge uses find nothing that reaches the host, messages too big or too deep
// are refused without harm, and file bytes travel raw, once per ticket.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchApp } from '../lib/app.mjs';

describe('the bridge and page scripts', () => {
  let app;
  before(async () => {
    app = await launchApp();
    await app.driver.manage().setTimeouts({ script: 120_000 });
  });
  after(() => app?.close());

  const version = async () => assert.deepEqual(await app.invoke('plugin:app|version'), { ok: true, value: '1.0.0' });

  test('scripts that wrap JSON, events, fetch and Object.prototype after start-up find no way to the host', async () => {
    const seen = await app.driver.executeAsyncScript(
      `const [file, done] = arguments;
      const seen = { texts: [], intercepted: [] };
      const handlers = window.webkit && window.webkit.messageHandlers;
      seen.pageHandler = typeof (handlers && handlers.quillmere);
      const keep = (value) => { if (typeof value === 'string') seen.texts.push(value); };
      const { stringify, parse } = JSON;
      JSON.stringify = function (...args) { const text = stringify.apply(this, args); keep(text); return text; };
      JSON.parse = function (text, ...rest) { keep(text); return parse.call(this, text, ...rest); };
      for (const name of ['dispatchEvent', 'addEventListener']) {
        const original = EventTarget.prototype[name];
        EventTarget.prototype[name] = function (...args) {
          if (args[0] && args[0].detail !== undefined) keep(args[0].detail);
          return original.apply(this, args);
        };
      }
      const originalFetch = window.fetch;
      window.fetch = (...args) => { keep(String(args[0])); return originalFetch(...args); };
      for (const key of ['token', 'handler', 'postMessage', 'messageHandlers']) {
        Object.defineProperty(Object.prototype, key, {
          configurable: true,
          get() { seen.intercepted.push(key); return undefined; },
          set(value) { seen.intercepted.push(key); },
        });
      }
      document.addEventListener('quillmere:request', (event) => keep(event.detail), true);

      const { invoke } = window.__QUILLMERE__;
      const bytes = new Uint8Array([0, 1, 2, 250, 255]);
      (async () => {
        seen.version = await invoke('plugin:app|version');
        await invoke('plugin:fs|write_file', bytes, { headers: { path: 'wrapped.bin', options: '{"baseDir":6}' } });
        seen.read = Array.from(await invoke('plugin:fs|read_file', { path: file }));
        for (const key of ['token', 'handler', 'postMessage', 'messageHandlers']) delete Object.prototype[key];
      })().then(() => done(seen), (error) => done({ ...seen, error: String(error) }));`,
      path.join(app.documents, 'wrapped.bin'),
    );

    assert.equal(seen.error, undefined);
    assert.equal(seen.version, '1.0.0', 'the app still works');
    assert.deepEqual(seen.read, [0, 1, 2, 250, 255], 'bytes still travel both ways');
    assert.equal(seen.pageHandler, 'undefined', 'the page world has no message handler to post to');
    assert.deepEqual(seen.intercepted, [], 'the bridge reads nothing the page can intercept through Object.prototype');
    // Everything the wrappers saw is the page's own: its messages carry no
    // credential of any kind, only the command.
    const messages = seen.texts.filter((text) => text.includes('"cmd"')).map((text) => JSON.parse(text));
    assert.ok(messages.length >= 3, `the page's own messages were seen: ${messages.length}`);
    for (const message of messages) {
      assert.deepEqual(
        Object.keys(message).filter((key) => !['id', 'cmd', 'args', 'headers', 'upload'].includes(key)),
        [],
        JSON.stringify(message).slice(0, 200),
      );
    }
    await app.openStartPage(); // drop the wrappers
  });

  test('a message 100,000 levels deep or 100,000,000 characters long is refused and the app lives', async () => {
    const deep = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      const levels = 100000;
      const text = '{"id":"deep","cmd":"plugin:app|version","args":{"x":' + '['.repeat(levels) + ']'.repeat(levels) + '}}';
      document.addEventListener('quillmere:answer', (event) => {
        const answer = JSON.parse(event.detail);
        if (answer.id === 'deep') done(answer);
      });
      document.dispatchEvent(new CustomEvent('quillmere:request', { detail: text }));`);
    assert.equal(deep.ok, false);
    assert.match(deep.error, /nested too deeply/);
    await version();

    const long = await app.driver.executeAsyncScript(`
      const done = arguments[0];
      window.__QUILLMERE__.invoke('plugin:app|version', { x: 'a'.repeat(100000000) })
        .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`);
    assert.equal(long.ok, false);
    assert.match(long.error, /too large/);
    await version();
  });

  describe('file bytes', () => {
    const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
    // Records every ticket the host hands out, before the bridge uses it.
    const watchTickets = () =>
      app.run(`
        window.__tickets = [];
        window.addEventListener('quillmere:answer', (event) => {
          const answer = JSON.parse(event.detail);
          if (answer.upload || answer.download) window.__tickets.push(answer);
        }, true);`);

    test('8 MB travel raw both ways, byte for byte, and each ticket serves once', async () => {
      await watchTickets();
      const file = path.join(app.documents, 'Quillmere', 'ñandú portada.bin');
      const result = await app.driver.executeAsyncScript(
        `const [file, done] = arguments;
         const { invoke } = window.__QUILLMERE__;
         const bytes = new Uint8Array(8 * 1024 * 1024);
         for (let i = 0; i < bytes.length; i += 65536) crypto.getRandomValues(bytes.subarray(i, i + 65536));
         const hex = async (data) => Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', data)),
           (b) => b.toString(16).padStart(2, '0')).join('');
         (async () => {
           await invoke('plugin:fs|mkdir', { path: 'Quillmere', options: { baseDir: 6, recursive: true } });
           await invoke('plugin:fs|write_file', bytes, {
             headers: { path: encodeURIComponent('Quillmere/ñandú portada.bin'), options: '{"baseDir":6}' },
           });
           const read = await invoke('plugin:fs|read_file', { path: file });
           const again = await Promise.all(window.__tickets.map(async (answer) => {
             const response = await fetch('/__bridge/' + (answer.upload || answer.download),
               answer.upload ? { method: 'POST', body: new Uint8Array(1) } : {});
             return response.status;
           }));
           return { sent: await hex(bytes), read: await hex(read), length: read.length, again };
         })().then(done, (error) => done({ error: String(error) }));`,
        file,
      );
      assert.equal(result.error, undefined);
      assert.equal(result.length, 8 * 1024 * 1024);
      assert.equal(result.read, result.sent, 'read back what was written');
      assert.equal(sha256(readFileSync(file)), result.sent, 'the file holds what was written');
      assert.deepEqual(result.again, [404, 404], 'an upload and a download ticket, each refused when used again');
    });

    test('a body that differs from its announced size, or a write outside Documents, writes nothing', async () => {
      const short = await app.driver.executeAsyncScript(`
        const done = arguments[0];
        const message = JSON.stringify({ id: 'short', cmd: 'plugin:fs|write_file', args: {},
          headers: { path: 'short.bin', options: '{"baseDir":6}' }, upload: 100 });
        window.addEventListener('quillmere:answer', async (event) => {
          const answer = JSON.parse(event.detail);
          if (answer.id !== 'short') return;
          event.stopImmediatePropagation();
          const response = await fetch('/__bridge/' + answer.upload, { method: 'POST', body: new Uint8Array(50) });
          done({ status: response.status, text: await response.text() });
        }, true);
        document.dispatchEvent(new CustomEvent('quillmere:request', { detail: message }));`);
      assert.equal(short.status, 400);
      assert.match(short.text, /50 bytes, 100 announced/);
      assert.equal(existsSync(path.join(app.documents, 'short.bin')), false);

      const downloads = await app.driver.executeAsyncScript(
        `const [target, done] = arguments;
         window.__QUILLMERE__.invoke('plugin:fs|write_file', new Uint8Array([1, 2, 3]),
           { headers: { path: encodeURIComponent(target) } })
           .then(() => done({ ok: true }), (error) => done({ ok: false, error: String(error) }));`,
        path.join(app.downloads, 'planted.bin'),
      );
      assert.equal(downloads.ok, false);
      assert.equal(existsSync(path.join(app.downloads, 'planted.bin')), false);
      await version();
    });
  });
});
