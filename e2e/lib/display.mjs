// The X display the app draws on: the caller's own DISPLAY if there is one,
// otherwise a private Xvfb that lives as long as the app.
import { startProcess, withTimeout } from './processes.mjs';

export const SCREEN = { width: 1280, height: 800 };

/**
 * Starts Xvfb on a display number of its own choosing (-displayfd), so
 * parallel runs never fight over a number.
 */
export async function startXvfb() {
  const xvfb = startProcess(
    'Xvfb',
    ['-displayfd', '3', '-screen', '0', `${SCREEN.width}x${SCREEN.height}x24`, '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] },
  );
  const number = new Promise((resolve, reject) => {
    let text = '';
    xvfb.child.stdio[3].on('data', (chunk) => {
      text += chunk.toString();
      if (text.includes('\n')) resolve(text.trim());
    });
    xvfb.exited.then(({ code, error }) =>
      reject(new Error(`Xvfb exited (${error?.message ?? `status ${code}`}): ${xvfb.output()}`)),
    );
  });
  try {
    const display = await withTimeout(number, 10_000, 'Xvfb did not report its display number');
    return { display: `:${display}`, pid: xvfb.child.pid, exited: xvfb.exited };
  } catch (error) {
    xvfb.child.kill('SIGKILL');
    throw error;
  }
}

/** Our own display unless the environment already has one. */
export async function acquireDisplay() {
  if (process.env.DISPLAY) return { display: process.env.DISPLAY, pid: null, exited: null };
  return startXvfb();
}
