// A throw-away HOME for one app launch, so no test ever sees or changes the
// files, settings or desktop integration of the person running it.
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

export function createHome() {
  const home = mkdtempSync(path.join(tmpdir(), 'qm-e2e-home-'));
  const dirs = {
    home,
    documents: path.join(home, 'Documents'),
    downloads: path.join(home, 'Downloads'),
    // GLib and WebKit put sockets here; it must be private to the user.
    runtime: path.join(home, '.runtime'),
  };
  mkdirSync(dirs.documents);
  mkdirSync(dirs.downloads);
  mkdirSync(dirs.runtime, { mode: 0o700 });
  return dirs;
}

export function removeHome(home) {
  rmSync(home, { recursive: true, force: true });
}

/**
 * The environment of WebKitWebDriver and so of the app it launches: the
 * caller's, with every per-user location pointed into `home`.
 */
export function appEnvironment(dirs, display) {
  const env = { ...process.env };
  for (const name of Object.keys(env)) {
    // XDG_CONFIG_DIRS/XDG_DATA_DIRS name system folders and may stay.
    if (/^XDG_.*_(HOME|DIR)$/.test(name) || name === 'XDG_RUNTIME_DIR') delete env[name];
  }
  delete env.WAYLAND_DISPLAY;
  return {
    ...env,
    HOME: dirs.home,
    XDG_RUNTIME_DIR: dirs.runtime,
    DISPLAY: display,
    GDK_BACKEND: 'x11',
    // With no session bus address GLib would auto-launch a bus bound to the
    // X display (and leave it running); an address that leads nowhere keeps
    // the app off any real session bus, too.
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(dirs.runtime, 'no-session-bus')}`,
    NO_AT_BRIDGE: '1',
  };
}

/**
 * Makes a stand-in the desktop's default browser and mail program: a script
 * that appends each address it is asked to open to a log file.
 * Returns a function that reads the addresses received so far.
 */
export function installFakeBrowser(dirs) {
  const log = path.join(dirs.home, 'fake-browser.log');
  const script = path.join(dirs.home, 'fake-browser.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(script, 0o755);

  const applications = path.join(dirs.home, '.local', 'share', 'applications');
  mkdirSync(applications, { recursive: true });
  const schemes = ['http', 'https', 'mailto'].map((scheme) => `x-scheme-handler/${scheme}`);
  writeFileSync(
    path.join(applications, 'qm-fake-browser.desktop'),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Fake Browser',
      `Exec=${script} %u`,
      `MimeType=${schemes.join(';')};`,
      'NoDisplay=true',
      '',
    ].join('\n'),
  );
  const config = path.join(dirs.home, '.config');
  mkdirSync(config, { recursive: true });
  writeFileSync(
    path.join(config, 'mimeapps.list'),
    ['[Default Applications]', ...schemes.map((type) => `${type}=qm-fake-browser.desktop`), ''].join('\n'),
  );

  return () => {
    try {
      return readFileSync(log, 'utf8').split('\n').filter(Boolean);
    } catch {
      return [];
    }
  };
}
