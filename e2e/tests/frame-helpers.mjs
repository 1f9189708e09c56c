// Small steps on the app's screens for the frame, library and dashboard tests:
// finding controls by their visible text, waiting for screens, and reading or
// arranging the database from inside the page.
import { cpSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { By, error, until } from 'selenium-webdriver';
import { launchApp } from '../lib/app.mjs';

export const DB = 'sqlite:quillmere.db';
const WAIT = 10_000;

/** XPath literal for any text (quotes included). */
function literal(text) {
  if (!text.includes("'")) return `'${text}'`;
  return `concat('${text.split("'").join(`', "'", '`)}')`;
}

export function byText(text, tag = '*') {
  return By.xpath(`//${tag}[normalize-space(.)=${literal(text)}]`);
}

export async function find(app, locator) {
  const element = await app.driver.wait(until.elementLocated(locator), WAIT, `waiting for ${locator}`);
  await app.driver.wait(until.elementIsVisible(element), WAIT);
  return element;
}

export function findCss(app, css) {
  return find(app, By.css(css));
}

/**
 * Finds a node of a canvas once it shows. The canvas keeps a node hidden
 * until a rendering update has measured it, and under Xvfb on a busy
 * machine WebKit runs those seconds apart.
 */
export async function findOnCanvas(app, css) {
  const CANVAS_WAIT = 40_000;
  const element = await app.driver.wait(until.elementLocated(By.css(css)), CANVAS_WAIT, `waiting for ${css}`);
  await app.driver.wait(until.elementIsVisible(element), CANVAS_WAIT, `waiting for ${css} to show`);
  return element;
}

/** Scrolls an element to the middle of its scroll container (dialogs scroll on their own) and clicks it. */
export async function clickElement(app, element) {
  await app.run("arguments[0].scrollIntoView({ block: 'center' })", element);
  await element.click();
}

/**
 * Runs a step that finds and uses an element again when the element was
 * replaced meanwhile: each screen builds its own sidebar, so a link found
 * just before a change of screen can be gone when it is clicked.
 */
async function againIfReplaced(step) {
  for (let attempt = 1; ; attempt++) {
    try {
      return await step();
    } catch (failure) {
      if (!(failure instanceof error.StaleElementReferenceError) || attempt === 3) throw failure;
    }
  }
}

export function click(app, locator) {
  return againIfReplaced(async () => clickElement(app, await find(app, locator)));
}

/** Clicks the button whose visible text is `text`, inside `scope` (a CSS selector) when given. */
export function clickButton(app, text, scope) {
  return againIfReplaced(async () => {
    const inside = scope ? await findCss(app, scope) : app.driver;
    const button = await app.driver.wait(
      async () => (await inside.findElements(By.xpath(`.//button[normalize-space(.)=${literal(text)}]`)))[0],
      WAIT,
      `waiting for the button "${text}"`,
    );
    await clickElement(app, button);
  });
}

/** Follows a sidebar item, named by its text or, while the sidebar shows only icons, by its label. */
export async function navigate(app, label) {
  await click(app, By.xpath(`//a[contains(@class,'nav-item')][normalize-space(.)=${literal(label)} or @aria-label=${literal(label)}]`));
}

export async function typeInto(app, css, text) {
  const field = await findCss(app, css);
  await field.clear();
  await field.sendKeys(text);
}

/**
 * Waits until nothing matches `css`. The page counts the matches itself: a
 * lookup through the driver makes a handle for each element it found, and
 * fails as stale when React removes one of them meanwhile — the very change
 * being waited for.
 */
export function waitForGone(app, css) {
  return app.driver.wait(
    async () => (await app.run('return document.querySelectorAll(arguments[0]).length', css)) === 0,
    WAIT,
    `${css} to go away`,
  );
}

/** Gives the window the size of the screen and waits until the page has taken it. */
export async function useFullWindow(app) {
  await app.driver.manage().window().setRect({ x: 0, y: 0, width: 1280, height: 800 });
  await app.driver.wait(async () => (await app.run('return innerWidth')) === 1280, 10_000, 'the window to be resized');
}

// A cold start on a busy two-core machine (the web process, the database's
// first opening) has taken over 20 s; a start that never comes still fails.
export async function waitForDashboard(app) {
  await app.waitForText('[data-testid=dashboard]', 'Bienvenido', { timeout: 45_000 });
}

/** Runs one statement on the app's database; fails the test when the host refuses it. */
export async function sql(app, query, values = []) {
  const answer = await app.invoke('plugin:sql|execute', { db: DB, query, values });
  if (!answer.ok) throw new Error(`${query}: ${answer.error}`);
  return answer.value;
}

export async function select(app, query, values = []) {
  const answer = await app.invoke('plugin:sql|select', { db: DB, query, values });
  if (!answer.ok) throw new Error(`${query}: ${answer.error}`);
  return answer.value;
}

/** The titles of the library's cards, in order. */
export function cardTitles(app) {
  return app.run(
    `return [...document.querySelectorAll('[data-testid=novel-card] .card-title')].map((title) => title.textContent)`,
  );
}

/** The brand colour the document shows now. */
export function shownBrand(app) {
  return app.run(`return getComputedStyle(document.documentElement).getPropertyValue('--brand').trim()`);
}

/**
 * Copies one launch's HOME (database, Documents) into the next one's, so a
 * second launch starts where the first ended: a restart of the app.
 */
export function copyHome(from, to) {
  for (const entry of readdirSync(from)) {
    // Sockets of the first launch's desktop session are not files to carry over.
    if (entry === '.runtime') continue;
    cpSync(path.join(from, entry), path.join(to, entry), { recursive: true });
  }
}

/**
 * Closes the app and launches it again on a copy of its HOME, full window,
 * back at the dashboard: a restart. `prepareHome` readies the new launch's
 * folders further once the copy is in. Returns the new launch.
 */
export async function restartApp(app, { prepareHome } = {}) {
  const kept = mkdtempSync(path.join(tmpdir(), 'qm-e2e-restart-'));
  try {
    copyHome(app.home, kept);
    await app.close();
    const next = await launchApp({
      prepareHome: (dirs) => {
        copyHome(kept, dirs.home);
        prepareHome?.(dirs);
      },
    });
    await useFullWindow(next);
    await waitForDashboard(next);
    return next;
  } finally {
    rmSync(kept, { recursive: true, force: true });
  }
}
