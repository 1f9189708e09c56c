// The app's start page as the host serves it: the bundle behind the app's
// own URL scheme, the version from the host, the window's rendering, and the
// page side of the bridge's channels.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { APP_URL, launchApp } from '../lib/app.mjs';

describe('the start page', () => {
  let app;
  before(async () => {
    app = await launchApp();
  });
  after(() => app?.close());

  test('shows the version that the host reports', async () => {
    const text = await app.waitForText('#app-version', '1.0.0');
    assert.match(text, /\bv?1\.0\.0(?![.\d])/);
    assert.deepEqual(await app.invoke('plugin:app|version'), { ok: true, value: '1.0.0' });
  });

  // Fetches paths from the page itself, through the app's URL scheme.
  const fetchFromPage = (paths) =>
    app.driver.executeAsyncScript(
      `const [paths, done] = arguments;
       Promise.all(paths.map(async (path) => {
         const answer = await fetch(path);
         return { path, status: answer.status, type: answer.headers.get('content-type'), text: await answer.text() };
       })).then(done, (error) => done({ error: String(error) }));`,
      paths,
    );

  test('is served from the bundle, with unknown paths answered by the dashboard page', async () => {
    const [index, ...others] = await fetchFromPage(['/index.html', '/', '/doesnotexist', '/index.html?id=3']);
    assert.equal(index.status, 200);
    assert.match(index.text, /id="root"/);
    for (const page of others) {
      assert.equal(page.status, 200, page.path);
      assert.equal(page.text, index.text, `${page.path} serves the dashboard page`);
    }
    assert.equal(await app.driver.getCurrentUrl(), APP_URL);
  });

  // The UI's router reads the content type of what it fetches.
  test('sees the content type of each kind of file', async () => {
    const script = await app.run('return document.querySelector("script[src]").src');
    const [page, code] = await fetchFromPage(['/index.html', script]);
    assert.match(page.type ?? '', /^text\/html/);
    assert.match(code.type ?? '', /^text\/javascript/);
  });

  test('renders in a 1280x800 window (screenshot in artifacts/)', async () => {
    const { file, png } = await app.screenshot('start-page-1280x800');
    // PNG header: signature, then the IHDR chunk with width and height.
    assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG', `${file} is a PNG`);
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1280, 800]);
    const layout = await app.run(`
      const box = document.getElementById('app-version').getBoundingClientRect();
      return { width: innerWidth, height: innerHeight, box: [box.left, box.top, box.width, box.height] };`);
    assert.deepEqual([layout.width, layout.height], [1280, 800]);
    const [left, top, width, height] = layout.box;
    assert.ok(width > 0 && height > 0 && left >= 0 && top >= 0 && left + width <= 1280 && top + height <= 800,
      `the version is on screen: ${layout.box}`);
  });

  test('delivers channel messages in index order, whatever order they arrive in', async () => {
    const result = await app.run(`
      const { Channel, __deliver } = window.__QUILLMERE__;
      const open = () => {
        const seen = [];
        const channel = new Channel((message) => seen.push(message));
        // The wire form is how the host learns the channel's id.
        const wire = JSON.parse(JSON.stringify({ onEvent: channel })).onEvent;
        return { seen, wire, id: Number(wire.replace('__CHANNEL__:', '')) };
      };

      const early = open();
      __deliver(early.id, { index: 1, message: 'second' });
      const beforeFirst = early.seen.slice();
      __deliver(early.id, { index: 0, message: 'first' });
      __deliver(early.id, { index: 2, end: true });
      __deliver(early.id, { index: 2, message: 'after the end' });

      const endFirst = open();
      __deliver(endFirst.id, { index: 2, end: true });
      __deliver(endFirst.id, { index: 1, message: { n: 2 } });
      __deliver(endFirst.id, { index: 0, message: { n: 1 } });

      return { wire: early.wire, ids: [early.id, endFirst.id], beforeFirst, early: early.seen, endFirst: endFirst.seen };`);
    assert.match(result.wire, /^__CHANNEL__:\d+$/);
    assert.notEqual(result.ids[0], result.ids[1]);
    assert.deepEqual(result.beforeFirst, [], 'message 1 is held until message 0 has come');
    assert.deepEqual(result.early, ['first', 'second']);
    assert.deepEqual(result.endFirst, [{ n: 1 }, { n: 2 }]);
  });
});
