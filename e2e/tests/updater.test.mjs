// The updater in the real window, against a release host on 127.0.0.1 with a
// test CA, packages made by the release script with a throw-away key, and an
// installation in a temporary prefix. The installed program is the updater's
// test bed: the app's own objects, with the endpoint, key and CA read from a
// file beside it (a normal build has no such file or switch).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import {
  cpSync,
  existsSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  realpathSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { launchApp } from '../lib/app.mjs';
import { descendantsOf, waitFor } from '../lib/processes.mjs';
import { byText, clickButton, find, navigate } from './frame-helpers.mjs';
import { makeCertificates, makeSigningKey, sign, startReleaseServer, tarGz, treeListing } from '../lib/releases.mjs';

const E2E_DIR = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const REPO = path.dirname(E2E_DIR);
const BUILD = path.dirname(realpathSync(path.resolve(E2E_DIR, process.env.QM_APP ?? '../build/quillmere')));
const TESTBED = path.join(BUILD, 'quillmere-updater-testbed');
const TARGET = /TARGET=(\S+)/.exec(readFileSync(path.join(BUILD, 'release.env'), 'utf8'))[1];
const MAX_PACKAGE = 48 * 1024 * 1024;

describe('updater', () => {
  let work;
  let server;
  let app;
  let prefix;
  let folder;
  let keys;
  let packages;
  let installed; // the tree before any install: every refusal must leave exactly this

  /** The release manifest of `version` for this target, and its package route. */
  function offer(version, body, signature, { chunks, headers } = {}) {
    const route = `/pkg/${version}-${packages.count++}.tar.gz`;
    server.routes.set(route, { body, chunks, headers });
    serveManifest({ version, platforms: { [TARGET]: { url: server.base + route, signature } } });
  }
  function serveManifest(manifest, status = 200) {
    const body = Buffer.from(JSON.stringify(manifest));
    server.routes.set(`/linux/${TARGET.split('-')[1]}/1.0.0/latest.json`, {
      status,
      body: status === 204 ? undefined : body,
      headers: { 'content-type': 'application/json' },
    });
  }
  const check = () => app.invoke('plugin:updater|check');
  // Installs through a page channel; answers the outcome and the events in order.
  function downloadAndInstall(rid) {
    return app.driver.executeAsyncScript(
      `const [rid, done] = arguments;
       const events = [];
       const channel = new window.__QUILLMERE__.Channel((message) => events.push(message));
       window.__QUILLMERE__.invoke('plugin:updater|download_and_install', { onEvent: channel, rid }).then(
         () => done({ ok: true, events }),
         (error) => done({ ok: false, error: String(error), events }));`,
      rid,
    );
  }
  async function refusedInstall(what) {
    const offered = await check();
    assert.equal(offered.ok, true, `${what}: ${offered.error}`);
    const outcome = await downloadAndInstall(offered.value.rid);
    assert.equal(outcome.ok, false, `${what} was installed`);
    assert.equal(treeListing(prefix), installed, `${what} changed the installation`);
    return outcome;
  }

  before(async () => {
    if (!existsSync(TESTBED)) {
      throw new Error(`${TESTBED} is missing: configure the build with -DQM_UPDATER_TESTBED=ON (make updater-testbed)`);
    }
    work = mkdtempSync(path.join(tmpdir(), 'qm-updater-'));
    const certificates = makeCertificates(work);
    server = await startReleaseServer(certificates);
    keys = { release: makeSigningKey(work, 'release'), other: makeSigningKey(work, 'other') };

    // The installation: what `make install` puts in the prefix, with the test
    // bed as its program.
    prefix = path.join(work, 'prefix');
    execFileSync('cmake', ['--install', BUILD, '--prefix', prefix], { stdio: 'pipe' });
    folder = path.join(prefix, 'lib', 'quillmere');
    execFileSync('strip', ['-o', path.join(folder, 'quillmere'), TESTBED]);
    const settings = (version) => ({
      version,
      endpoint: `${server.base}/{{target}}/{{arch}}/{{current_version}}/latest.json`,
      pubkey: keys.release.pubkey,
      ca: certificates.ca,
      maxPackageBytes: MAX_PACKAGE,
    });
    writeFileSync(path.join(folder, 'testbed-settings.json'), JSON.stringify(settings('1.0.0')));
    installed = treeListing(prefix);

    // Releases 1.0.1 and 1.0.0 as the release script makes them.
    packages = { count: 0 };
    for (const version of ['1.0.1', '1.0.0']) {
      const stage = path.join(work, `stage-${version}`, 'quillmere');
      cpSync(folder, stage, { recursive: true });
      writeFileSync(path.join(stage, 'testbed-settings.json'), JSON.stringify(settings(version)));
      const out = path.join(work, `release-${version}`);
      execFileSync(path.join(REPO, 'packaging', 'release.sh'),
        [stage, version, TARGET, keys.release.key, `${server.base}/release-${version}`, out], { stdio: 'pipe' });
      const manifest = JSON.parse(readFileSync(path.join(out, 'latest.json'), 'utf8'));
      const file = path.join(out, path.basename(manifest.platforms[TARGET].url));
      packages[version] = { manifest, file, bytes: readFileSync(file), stage };
      server.routes.set(new URL(manifest.platforms[TARGET].url).pathname, { body: packages[version].bytes });
    }

    app = await launchApp({ binary: path.join(prefix, 'bin', 'quillmere') });
    await app.driver.manage().setTimeouts({ script: 60_000 });
  });

  after(async () => {
    await app?.close();
    await server?.close();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  test('offers a newer release only, and a 204 means up to date', async () => {
    serveManifest(packages['1.0.1'].manifest);
    const offered = await check();
    assert.equal(offered.ok, true, offered.error);
    assert.equal(offered.value.version, '1.0.1');
    assert.equal(offered.value.currentVersion, '1.0.0');
    assert.deepEqual(offered.value.rawJson, packages['1.0.1'].manifest);

    for (const version of ['1.0.0', 'v0.9.9']) {
      serveManifest({ ...packages['1.0.1'].manifest, version });
      assert.deepEqual(await check(), { ok: true, value: null }, version);
    }
    serveManifest({}, 204);
    assert.deepEqual(await check(), { ok: true, value: null });
  });

  test('a check fails for a release without this target or a redirect away from HTTPS', async () => {
    const release = packages['1.0.1'].manifest;
    serveManifest({ ...release, platforms: { 'darwin-aarch64': release.platforms[TARGET] } });
    const missing = await check();
    assert.equal(missing.ok, false);
    assert.match(missing.error, new RegExp(TARGET));

    const manifestPath = `/linux/${TARGET.split('-')[1]}/1.0.0/latest.json`;
    server.routes.set(manifestPath, (req, res) =>
      res.writeHead(302, { location: `${server.plainBase}/latest.json` }).end(),
    );
    server.routes.set('/latest.json', { body: Buffer.from(JSON.stringify(packages['1.0.1'].manifest)) });
    const redirected = await check();
    assert.equal(redirected.ok, false);
    assert.match(redirected.error, /HTTPS/);
  });

  test('every tampered, replayed, escaping or oversized package is refused and nothing changes', async () => {
    const good = packages['1.0.1'];
    const signature = good.manifest.platforms[TARGET].signature;
    const flipped = Buffer.from(good.bytes);
    flipped[Math.floor(flipped.length / 2)] ^= 0x01;
    const foreign = path.join(work, 'foreign.tar.gz');
    writeFileSync(foreign, good.bytes);
    const signedEvil = (name, entries) => {
      const file = path.join(work, name);
      writeFileSync(file, tarGz([{ name: 'quillmere/', type: 'dir' }, ...entries]));
      return { bytes: readFileSync(file), signature: sign(file, keys.release.key, '1.0.1') };
    };
    const cases = [
      ['a flipped byte', '1.0.1', flipped, signature, /does not match its signature/],
      ['another key', '1.0.1', good.bytes, sign(foreign, keys.other.key, '1.0.1'), /different key/],
      // Release 1.0.0's own package and signature, offered as 1.0.2.
      [
        'a replayed release', '1.0.2', packages['1.0.0'].bytes, packages['1.0.0'].manifest.platforms[TARGET].signature,
        /signed for version 1\.0\.0, not 1\.0\.2/,
      ],
      ...[
        ['a ../ entry', [{ name: '../evil', type: 'file', content: 'x' }], /leaves the package folder/],
        ['an absolute entry', [{ name: '/tmp/evil', type: 'file', content: 'x' }], /absolute path/],
        ['a link to /etc', [{ name: 'quillmere/etc', type: 'symlink', link: '/etc' }], /link that leaves/],
      ].map(([what, entries, reason], i) => {
        const evil = signedEvil(`evil-${i}.tar.gz`, entries);
        return [what, '1.0.1', evil.bytes, evil.signature, reason];
      }),
    ];
    for (const [what, version, bytes, sig, reason] of cases) {
      offer(version, bytes, sig);
      const outcome = await refusedInstall(what);
      assert.match(outcome.error, reason, what);
      assert.deepEqual(outcome.events.at(-1), { event: 'Finished' }, what);
    }
    assert.deepEqual(readdirSync(path.dirname(folder)), ['quillmere']);

    // Larger than the limit, sent without a Content-Length: cut off while streaming.
    offer('1.0.1', randomBytes(MAX_PACKAGE + 1), signature, { chunks: 1 << 20 });
    const oversized = await refusedInstall('an oversized package');
    assert.match(oversized.error, /larger than/);
    assert.deepEqual(oversized.events[0], { event: 'Started', data: {} }, 'no Content-Length, no contentLength');
  });

  test('progress: 4,000,000 bytes in chunks of 1,000,000 pass 25, 50, 75 and 100 %', async () => {
    const bytes = randomBytes(4_000_000);
    offer('1.0.1', bytes, packages['1.0.1'].manifest.platforms[TARGET].signature, {
      chunks: 1_000_000,
      headers: { 'content-length': String(bytes.length) },
    });
    const { events, error } = await refusedInstall('unsigned bytes'); // not the signed package
    assert.match(error, /does not match its signature/);
    assert.deepEqual(events[0], { event: 'Started', data: { contentLength: 4_000_000 } });
    assert.deepEqual(events.at(-1), { event: 'Finished' });
    let received = 0;
    const percents = new Set();
    for (const { event, data } of events.slice(1, -1)) {
      assert.equal(event, 'Progress');
      received += data.chunkLength;
      percents.add(Math.floor((received / 4_000_000) * 100));
    }
    assert.equal(received, 4_000_000);
    for (const percent of [25, 50, 75, 100]) assert.ok(percents.has(percent), `${percent} % never shown`);
  });

  test('"Instalar y Reiniciar" shows the progress, installs 1.0.1 and restarts into it', async () => {
    const program = path.join(folder, 'quillmere');
    const running = (pid) => {
      try {
        return statSync(`/proc/${pid}/exe`).ino;
      } catch {
        return null;
      }
    };
    const oldProgram = statSync(program).ino;
    const pid = descendantsOf(app.webdriver.child.pid).find((p) => running(p) === oldProgram);
    assert.ok(pid, `no process runs ${program}`);

    // The package's second half waits until the panel has shown how far the download is.
    let openGate;
    const gate = new Promise((resolve) => {
      openGate = resolve;
    });
    const { bytes, manifest, stage } = packages['1.0.1'];
    server.routes.set(new URL(manifest.platforms[TARGET].url).pathname, async (req, res) => {
      res.writeHead(200, { 'content-length': String(bytes.length) });
      res.write(bytes.subarray(0, bytes.length >> 1));
      await gate;
      res.end(bytes.subarray(bytes.length >> 1));
    });
    serveManifest(manifest);

    await navigate(app, 'Ajustes');
    await clickButton(app, 'Sistema y Datos');
    await clickButton(app, 'Buscar Actualizaciones');
    await find(app, byText('Nueva versión disponible: 1.0.1'));
    await clickButton(app, 'Instalar y Reiniciar');
    const shown = () => app.run("return document.querySelector('[data-testid=update-progress]')?.textContent ?? ''");
    await waitFor(async () => /^[1-9]\d?%$/.test(await shown()), { message: 'the download progress in the panel' });
    openGate();

    // The panel restarts the app once the new folder is in place: the same
    // process then runs the new program at the installed path.
    await waitFor(() => running(pid) !== oldProgram && running(pid) === statSync(program).ino, {
      timeout: 60_000,
      message: 'the restart into 1.0.1',
    });
    assert.equal(treeListing(folder), treeListing(stage));
    assert.deepEqual(readdirSync(path.dirname(folder)), ['quillmere']);
    await app.close();

    app = await launchApp({ binary: path.join(prefix, 'bin', 'quillmere') });
    assert.deepEqual(await app.invoke('plugin:app|version'), { ok: true, value: '1.0.1' });
  });
});
