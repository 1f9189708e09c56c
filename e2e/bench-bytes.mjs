// Memory of large file bodies through the bridge (a benchmark, not a test:
// nothing here passes or fails). In the running app, the page writes one
// 200 MB file under Documents with "plugin:fs|write_file", then reads it back
// with "plugin:fs|read_file". For the host process (quillmere) and the page's
// web process it prints:
//   - resident memory before the call,
//   - peak resident memory during the call (VmHWM, reset just before it
//     through /proc/<pid>/clear_refs),
//   - resident memory 3 s after the call, once the page has dropped its bytes.
//
// Env: QM_APP (app binary), QM_BENCH_MB (body size in MB, default 200).
import { readFileSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { launchApp } from './lib/app.mjs';
import { descendantsOf } from './lib/processes.mjs';

const MB = Number(process.env.QM_BENCH_MB ?? 200);
const SIZE = MB * 1_000_000;
const SETTLE_MS = 3000;

const commOf = (pid) => {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '';
  }
};

/** The app's own process and its web process, among the driver's descendants. */
function processes(app) {
  const pids = descendantsOf(app.webdriver.child.pid);
  const host = pids.find((pid) => commOf(pid) === path.basename(process.env.QM_APP ?? 'quillmere').slice(0, 15));
  const web = pids.find((pid) => commOf(pid).startsWith('WebKitWebProces'));
  if (!host || !web) throw new Error(`app processes not found among ${pids.map((pid) => `${pid}:${commOf(pid)}`)}`);
  return { host, web };
}

const statusKb = (pid, field) => {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8')
    .split('\n')
    .find((l) => l.startsWith(`${field}:`));
  return Number(line.split(/\s+/)[1]);
};
const resetPeak = (pid) => writeFileSync(`/proc/${pid}/clear_refs`, '5');
const mb = (kb) => `${Math.round(kb / 1024)} MiB`;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function measure(app, pids, label, call) {
  const before = Object.fromEntries(Object.entries(pids).map(([name, pid]) => [name, statusKb(pid, 'VmRSS')]));
  for (const pid of Object.values(pids)) resetPeak(pid);
  const started = Date.now();
  const answer = await call();
  const seconds = (Date.now() - started) / 1000;
  if (!answer.ok) throw new Error(`${label} failed: ${answer.error}`);
  const peak = Object.fromEntries(Object.entries(pids).map(([name, pid]) => [name, statusKb(pid, 'VmHWM')]));
  await app.run('window.__benchBytes = null;');
  await sleep(SETTLE_MS);
  const after = Object.fromEntries(Object.entries(pids).map(([name, pid]) => [name, statusKb(pid, 'VmRSS')]));
  for (const name of Object.keys(pids)) {
    console.log(
      [label, name, mb(before[name]), mb(peak[name]), mb(after[name]), `${seconds.toFixed(1)} s`].join('\t'),
    );
  }
}

async function main() {
  const app = await launchApp();
  try {
    await app.driver.manage().setTimeouts({ script: 600_000 });
    const pids = processes(app);
    const file = path.join(app.documents, 'big.bin');
    console.log(`${MB} MB body, ${process.env.QM_APP ?? 'default app'}`);
    console.log(['call', 'process', 'before', 'peak', 'after', 'time'].join('\t'));

    await app.run(
      `const bytes = new Uint8Array(arguments[0]);
       for (let i = 0; i < bytes.length; i += 4096) bytes[i] = (i >> 12) & 255;
       window.__benchBytes = bytes;`,
      SIZE,
    );
    await measure(app, pids, 'write_file', () =>
      app.driver.executeAsyncScript(
        `const done = arguments[0];
         window.__QUILLMERE__.invoke('plugin:fs|write_file', window.__benchBytes, {
           headers: { path: 'big.bin', options: JSON.stringify({ baseDir: 6 }) },
         }).then(() => done({ ok: true }), (error) => done({ ok: false, error: String(error) }));`,
      ),
    );
    if (statSync(file).size !== SIZE) throw new Error(`wrote ${statSync(file).size} bytes`);

    await measure(app, pids, 'read_file', () =>
      app.driver.executeAsyncScript(
        `const [file, size, done] = arguments;
         window.__QUILLMERE__.invoke('plugin:fs|read_file', { path: file }).then(
           (bytes) => {
             window.__benchBytes = bytes;
             done(bytes.length === size && bytes[4096] === 1 && bytes[8192] === 2 && bytes[12288] === 3
               ? { ok: true } : { ok: false, error: 'read ' + bytes.length + ' bytes' });
           },
           (error) => done({ ok: false, error: String(error) }));`,
        file,
        SIZE,
      ),
    );
  } finally {
    await app.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
