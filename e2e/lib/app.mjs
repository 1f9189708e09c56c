// Launches the Quillmere app under WebKitWebDriver and drives its one window.
//
// Each launch gets its own display (unless DISPLAY is set), its own
// WebKitWebDriver and a fresh temporary HOME: the driver passes its
// environment on to the app, so this is how the app is kept away from the
// real user's files.
import { accessSync, constants, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';
import { SCREEN, acquireDisplay } from './display.mjs';
import { appEnvironment, createHome, removeHome } from './home.mjs';
import {
  descendantsOf,
  endProcesses,
  endProcessesNow,
  freePort,
  isAlive,
  startProcess,
  waitFor,
  withTimeout,
} from './processes.mjs';

const E2E_DIR = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
export const ARTIFACTS_DIR = path.join(E2E_DIR, 'artifacts');
export const APP_URL = 'quillmere://localhost/index.html';

const DRIVER_START_TIMEOUT = 10_000;
const SESSION_TIMEOUT = 30_000;
const SCRIPT_TIMEOUT = 15_000;

function appBinary() {
  const binary = path.resolve(E2E_DIR, process.env.QM_APP ?? '../build/quillmere');
  try {
    accessSync(binary, constants.X_OK);
  } catch {
    throw new Error(`The app binary ${binary} is missing or not executable; build it or set QM_APP`);
  }
  return binary;
}

function driverBinary() {
  return process.env.QM_WEBDRIVER ?? 'WebKitWebDriver';
}

// Processes still running if the test process dies before close(): ended
// on exit so a failed run leaves nothing behind.
const running = new Set();
process.on('exit', () => endProcessesNow([...running].flatMap((pid) => [...descendantsOf(pid), pid])));

async function startDriver(env) {
  const port = await freePort();
  const driver = startProcess(driverBinary(), [`--port=${port}`], { env });
  running.add(driver.child.pid);
  const url = `http://127.0.0.1:${port}`;
  const ready = waitFor(
    async () => {
      const answer = await fetch(`${url}/status`);
      return (await answer.json()).value?.ready === true;
    },
    { timeout: DRIVER_START_TIMEOUT, message: `${driverBinary()} to listen on port ${port}` },
  );
  const died = driver.exited.then(({ code, error }) => {
    throw new Error(`${driverBinary()} exited at start (${error?.message ?? `status ${code}`}): ${driver.output()}`);
  });
  await Promise.race([ready, died]);
  return { ...driver, url };
}

/** The app's capabilities for WebKitWebDriver: our binary, in automation mode. */
function capabilities(binary) {
  return new Capabilities({
    'webkitgtk:browserOptions': { binary, args: ['--automation'] },
  });
}

/**
 * Watches for the app dying at start, so such a launch fails at once rather
 * than at the session timeout: `gone` rejects when the driver has no live
 * child left. Checks only every second, as the driver needs a moment to
 * spawn the app after the session request.
 */
function watchAppStart(webdriver) {
  let timer;
  const gone = new Promise((_, reject) => {
    timer = setInterval(() => {
      if (!descendantsOf(webdriver.child.pid).some(isAlive)) {
        reject(new Error('the app exited before it opened a WebDriver session'));
      }
    }, 1000);
  });
  gone.catch(() => {}); // only of interest while someone races it
  return { gone, stop: () => clearInterval(timer) };
}

/** Ends the driver, the app it started (with the app's own children) and our Xvfb. */
async function stopLaunch(webdriver, display) {
  const pids = [];
  if (webdriver) {
    // The app and its web processes are the driver's descendants; find them
    // before the driver goes, or they would be re-parented and lost.
    pids.push(...descendantsOf(webdriver.child.pid), webdriver.child.pid);
  }
  if (display?.pid) pids.push(display.pid);
  await endProcesses(pids);
  for (const pid of pids) running.delete(pid);
}

class App {
  constructor({ driver, dirs, display, webdriver, timing }) {
    this.driver = driver;
    this.home = dirs.home;
    this.documents = dirs.documents;
    this.downloads = dirs.downloads;
    this.timing = timing;
    this.display = display;
    this.webdriver = webdriver;
    this.dirs = dirs;
  }

  /** Output of WebKitWebDriver and the app, for failure messages. */
  log() {
    return this.webdriver.output();
  }

  /** Runs a function body in the page and returns its result. */
  run(script, ...args) {
    return this.driver.executeScript(script, ...args);
  }

  /**
   * Calls the host bridge from the page. Never throws for a refused command:
   * the answer is {ok: true, value} or {ok: false, error}.
   */
  invoke(command, args = {}, options = {}) {
    return this.driver.executeAsyncScript(
      `const [command, args, options, done] = arguments;
       const bridge = window.__QUILLMERE__;
       if (!bridge) return done({ ok: false, error: 'no host bridge in this page' });
       bridge.invoke(command, args, options).then(
         (value) => done({ ok: true, value: value instanceof Uint8Array ? Array.from(value) : value }),
         (error) => done({ ok: false, error: String(error) }),
       );`,
      command,
      args,
      options,
    );
  }

  /** Waits until the element matching `selector` contains `text`; returns its text. */
  waitForText(selector, text, { timeout = 10_000, interval = 50 } = {}) {
    return waitFor(
      () =>
        this.run(
          'const element = document.querySelector(arguments[0]); return element && element.textContent;',
          selector,
        ).then((current) => current?.includes(text) && current),
      { timeout, interval, message: `"${text}" in ${selector}` },
    );
  }

  /** Loads the app's start page again and waits for it to be ready. */
  async openStartPage() {
    await this.driver.get(APP_URL);
    await this.waitForText('#app-version', '1.0.0');
  }

  /** Resizes the window, then saves a PNG of the page to e2e/artifacts/<name>.png. */
  async screenshot(name, { width = SCREEN.width, height = SCREEN.height } = {}) {
    await this.driver.manage().window().setRect({ x: 0, y: 0, width, height });
    const png = Buffer.from(await this.driver.takeScreenshot(), 'base64');
    mkdirSync(ARTIFACTS_DIR, { recursive: true });
    const file = path.join(ARTIFACTS_DIR, `${name}.png`);
    writeFileSync(file, png);
    return { file, png };
  }

  /** Ends the session and every process of this launch, then removes HOME. */
  async close() {
    await withTimeout(this.driver.quit(), 5000, 'ending the WebDriver session').catch(() => {
      // The app may already be gone; the processes are ended below anyway.
    });
    await stopLaunch(this.webdriver, this.display);
    removeHome(this.home);
  }
}

/**
 * Starts the app with a fresh HOME. `prepareHome(dirs)` runs before the app
 * starts, for tests that need files or desktop settings in place; `env` adds
 * to or overrides the app's environment; `binary` replaces QM_APP (an installed
 * copy, say). Unless `waitForLoad` is false,
 * returns once the start page has loaded.
 */
export async function launchApp({ prepareHome, waitForLoad = true, env = {}, binary = appBinary() } = {}) {
  const dirs = createHome();
  let display;
  let webdriver;
  try {
    await prepareHome?.(dirs);
    display = await acquireDisplay();
    if (display.pid) running.add(display.pid);
    webdriver = await startDriver({ ...appEnvironment(dirs, display.display), ...env });

    // The driver spawns the app when it receives the new-session request.
    const timing = { sessionRequestedAt: Date.now() };
    const driver = WebDriver.createSession(new Executor(new HttpClient(webdriver.url)), capabilities(binary));
    const watch = watchAppStart(webdriver);
    try {
      await withTimeout(
        Promise.race([driver.getSession(), watch.gone]),
        SESSION_TIMEOUT,
        'the app did not open a WebDriver session',
      );
    } finally {
      watch.stop();
    }
    timing.sessionReadyAt = Date.now();
    await driver.manage().setTimeouts({ script: SCRIPT_TIMEOUT });
    const app = new App({ driver, dirs, display, webdriver, timing });
    if (!waitForLoad) return app;
    await waitFor(
      () => app.run('return document.readyState === "complete" && location.href').then((url) => url === APP_URL),
      { timeout: SESSION_TIMEOUT, message: `the start page ${APP_URL} to load` },
    );
    return app;
  } catch (error) {
    await stopLaunch(webdriver, display);
    removeHome(dirs.home);
    const log = webdriver ? `\n--- driver and app output ---\n${webdriver.output()}` : '';
    throw new Error(`Launching ${binary} failed: ${error.message}${log}`, { cause: error });
  }
}
