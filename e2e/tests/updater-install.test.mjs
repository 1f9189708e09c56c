// The installation the updater replaces: `cmake --install` (what `make
// install` runs) into a temporary prefix, started from there in the real
// window; and the .deb CPack makes from the same rules.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readlinkSync, realpathSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { launchApp } from '../lib/app.mjs';
import { descendantsOf } from '../lib/processes.mjs';

const E2E_DIR = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const BUILD = path.dirname(realpathSync(path.resolve(E2E_DIR, process.env.QM_APP ?? '../build/quillmere')));
const ID = 'com.quillmere.app';
const SHARED = [
  `share/applications/${ID}.desktop`,
  `share/metainfo/${ID}.metainfo.xml`,
  `share/icons/hicolor/scalable/apps/${ID}.svg`,
  ...[48, 64, 128, 256].map((size) => `share/icons/hicolor/${size}x${size}/apps/${ID}.png`),
];

describe('installation', () => {
  let work;
  let prefix;

  before(() => {
    work = mkdtempSync(path.join(tmpdir(), 'qm-install-'));
    prefix = path.join(work, 'prefix');
    execFileSync('cmake', ['--install', BUILD, '--prefix', prefix], { stdio: 'pipe' });
  });
  after(() => rmSync(work, { recursive: true, force: true }));

  test('installs the application folder, launcher, desktop entry, icons and metainfo, which validate', () => {
    assert.equal(readlinkSync(path.join(prefix, 'bin/quillmere')), '../lib/quillmere/quillmere');
    assert.ok(existsSync(path.join(prefix, 'lib/quillmere/.app-folder')));
    for (const file of SHARED) assert.ok(existsSync(path.join(prefix, file)), file);
    // The launcher by its full path: a prefix need not be on PATH.
    assert.match(readFileSync(path.join(prefix, SHARED[0]), 'utf8'), new RegExp(`^Exec=${prefix}/bin/quillmere$`, 'm'));
    execFileSync('desktop-file-validate', [path.join(prefix, SHARED[0])]);
    execFileSync('appstreamcli', ['validate', '--no-net', path.join(prefix, SHARED[1])], { stdio: 'pipe' });
  });

  test('the installed app runs from its prefix', async () => {
    const app = await launchApp({ binary: path.join(prefix, 'bin/quillmere') });
    try {
      assert.deepEqual(await app.invoke('plugin:app|version'), { ok: true, value: '1.0.0' });
      const program = path.join(prefix, 'lib/quillmere/quillmere');
      const running = descendantsOf(app.webdriver.child.pid).some((pid) => {
        try {
          return readlinkSync(`/proc/${pid}/exe`) === program;
        } catch {
          return false;
        }
      });
      assert.ok(running, `no process runs ${program}`);
    } finally {
      await app.close();
    }
  });

  test('the .deb holds the same files below /usr and names its libraries', () => {
    const out = path.join(work, 'deb');
    execFileSync('cpack', ['-G', 'DEB', '--config', path.join(BUILD, 'CPackConfig.cmake'), '-B', out], {
      stdio: 'pipe',
    });
    const deb = execFileSync('sh', ['-c', `ls ${out}/*.deb`]).toString().trim();
    const listing = execFileSync('dpkg-deb', ['-c', deb]).toString();
    for (const file of ['lib/quillmere/quillmere', 'lib/quillmere/.app-folder', 'bin/quillmere', ...SHARED]) {
      assert.match(listing, new RegExp(`\\./usr/${file.replaceAll('.', '\\.')}\\b`), file);
    }
    assert.match(execFileSync('dpkg-deb', ['-f', deb, 'Depends']).toString(), /libwebkit2gtk-4\.1/);
    const entry = execFileSync('sh', ['-c', `dpkg-deb --fsys-tarfile ${deb} | tar -xOf - ./usr/${SHARED[0]}`]);
    assert.match(entry.toString(), /^Exec=\/usr\/bin\/quillmere$/m);
  });
});
