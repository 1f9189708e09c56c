// The theme chosen by the writer is applied at once, stored, and applied
// again when the app starts the next time.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, describe, test } from 'node:test';
import { launchApp } from '../lib/app.mjs';
import { By } from 'selenium-webdriver';
import { click, clickButton, copyHome, navigate, select, shownBrand, waitForDashboard } from './frame-helpers.mjs';

describe('the theme', () => {
  const saved = mkdtempSync(path.join(tmpdir(), 'qm-e2e-saved-home-'));
  after(() => rmSync(saved, { recursive: true, force: true }));

  test('survives a restart', async () => {
    const first = await launchApp();
    try {
      await waitForDashboard(first);
      // A new database stores the theme "dark", which shows as the first theme.
      assert.equal((await shownBrand(first)).toLowerCase(), '#2196f3');
      await navigate(first, 'Ajustes');
      await clickButton(first, 'Aspecto Visual');
      await click(first, By.css('[data-theme-id=jade-sanctuary]'));
      assert.equal(await shownBrand(first), '#10b981');
      await first.driver.wait(async () => (await select(first, 'SELECT theme FROM settings WHERE id = 1'))[0].theme === 'jade-sanctuary', 10_000);
      copyHome(first.home, saved);
    } finally {
      await first.close();
    }

    const second = await launchApp({ prepareHome: ({ home }) => copyHome(saved, home) });
    try {
      await waitForDashboard(second);
      await second.driver.wait(async () => (await shownBrand(second)) === '#10b981', 10_000, 'the stored theme to be applied');
      assert.equal((await select(second, 'SELECT theme FROM settings WHERE id = 1'))[0].theme, 'jade-sanctuary');
    } finally {
      await second.close();
    }
  });
});
