// Switching the AI on in the settings screen and saving a key puts the key in
// the Secret Service (a private one, on a private session bus), never in the
// database file, and the next analysis sends it to the provider. The provider
// is answered inside the page: no request reaches the internet.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { launchApp } from '../lib/app.mjs';
import { endProcesses, startProcess, waitFor } from '../lib/processes.mjs';
import { click, clickButton, findCss, navigate, select, sql, typeInto, useFullWindow, waitForDashboard } from './frame-helpers.mjs';

const KEY = 'sk-prueba-9f8e7d6c5b4a';

/** A session bus of our own with an unlocked, empty keyring on it, all inside `folder`. */
async function startSecretService(folder) {
  const runtime = path.join(folder, 'run');
  mkdirSync(runtime, { mode: 0o700 });
  const bus = startProcess('dbus-daemon', ['--session', '--nofork', `--address=unix:path=${path.join(folder, 'bus')}`, '--print-address=1']);
  const address = await waitFor(() => bus.output().match(/^(unix:\S+)\n/m)?.[1], { message: 'the session bus to start' });
  const env = { ...process.env, HOME: folder, XDG_RUNTIME_DIR: runtime, XDG_DATA_HOME: path.join(folder, 'data'), DBUS_SESSION_BUS_ADDRESS: address };
  const keyring = spawn('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets'], { env, stdio: ['pipe', 'ignore', 'ignore'] });
  // gnome-keyring creates its default collection only when unlocked with a password.
  keyring.stdin.end('quillmere-test');
  return { address, pids: [keyring.pid, bus.child.pid] };
}

describe('AI settings in the window', () => {
  const folder = mkdtempSync(path.join(tmpdir(), 'qm-e2e-keyring-'));
  let service;
  let app;
  before(async () => {
    service = await startSecretService(folder);
    app = await launchApp({ env: { DBUS_SESSION_BUS_ADDRESS: service.address } });
    await useFullWindow(app);
    await waitForDashboard(app);
    const [, novelId] = await sql(app, "INSERT INTO novels (title, categories, tags) VALUES ('El Faro', '[]', '[]')");
    await sql(app, "INSERT INTO characters (novel_id, name, role, biography) VALUES ($1, 'Aria', 'Villano', 'Nació en el faro.')", [novelId]);
  });
  after(async () => {
    await app?.close();
    if (service) await endProcesses(service.pids);
    rmSync(folder, { recursive: true, force: true });
  });

  test('a saved key goes to the Secret Service and into the next analysis request', async () => {
    await navigate(app, 'Ajustes');
    await clickButton(app, 'Laboratorio IA');
    await click(app, By.css('[role=switch]'));
    await clickButton(app, 'ChatGPT (OpenAI)');
    await typeInto(app, 'input[name=api-key]', KEY);
    // Gone from the page once the save has reloaded it.
    await app.run('window.__beforeReload = true');
    await clickButton(app, 'Guardar Ajustes');
    await app.waitForText('[data-testid=settings-banner]', 'Perfil actualizado correctamente. Recargando...');

    await waitFor(async () => (await app.invoke('plugin:credentials|get', { provider: 'openai' })).value === KEY, {
      message: 'the key in the Secret Service',
    });
    const [row] = await select(app, 'SELECT ai_enabled, ai_provider, ai_metadata FROM settings WHERE id = 1');
    assert.deepEqual(row, { ai_enabled: 1, ai_provider: 'openai', ai_metadata: JSON.stringify({ openai: '', gemini: '', claude: '' }) });
    const config = path.join(app.home, '.config', 'com.quillmere.app');
    for (const file of ['quillmere.db', 'quillmere.db-wal']) {
      const where = path.join(config, file);
      if (existsSync(where)) assert.ok(!readFileSync(where).includes(KEY), `the key is not in ${file}`);
    }

    // After the reload the provider is answered from inside the page.
    await waitFor(() => app.run('return window.__beforeReload === undefined && document.readyState === "complete"'), {
      message: 'the page to reload after the save',
    });
    await findCss(app, '[data-testid=settings]');
    await app.run(
      `window.__requests = [];
       window.fetch = async (url, request) => {
         window.__requests.push({ url: String(url), headers: request.headers, body: request.body });
         const analysis = { complexity: 7, analysis: 'Un personaje sólido.', risks: [], suggestions: ['Más dudas'] };
         return new Response(JSON.stringify({ choices: [{ message: { content: JSON.stringify(analysis) } }] }), {
           status: 200, headers: { 'Content-Type': 'application/json' },
         });
       };`,
    );
    await navigate(app, 'Personajes');
    await click(app, By.css('[data-testid=character-card]'));
    await clickButton(app, 'IA', '[data-testid=character-sheet]');
    await app.waitForText('[data-testid=analysis-result]', 'Un personaje sólido.');
    const requests = await app.run('return window.__requests');
    assert.equal(requests.length, 1);
    assert.equal(requests[0].url, 'https://api.openai.com/v1/chat/completions');
    assert.equal(requests[0].headers.Authorization, `Bearer ${KEY}`);
    assert.match(requests[0].body, /Aria/);
  });
});
