// Memory of an app's web content process, read from /proc: resident now and
// the peak since it started (VmHWM), in MiB. The web process is a descendant
// of the WebDriver process that started the app.
import { readFileSync } from 'node:fs';
import { descendantsOf } from '../lib/processes.mjs';

const field = (status, name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(status)?.[1] ?? NaN) / 1024;

/** { rss, peak } in MiB of the app's WebKitWebProcess, or null when none is found. */
export function webProcessMemory(app) {
  for (const pid of descendantsOf(app.webdriver.child.pid)) {
    try {
      // The kernel keeps 15 characters of the name.
      if (!readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces')) continue;
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      return { rss: Math.round(field(status, 'VmRSS')), peak: Math.round(field(status, 'VmHWM')) };
    } catch {
      // Gone meanwhile.
    }
  }
  return null;
}
