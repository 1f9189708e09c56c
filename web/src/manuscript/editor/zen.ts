import { windowLoadSpelling, windowSetFullscreen } from '../../store/hostCommands';

/** Puts the main window into or out of the desktop's full-screen mode. */
export function setWindowFullscreen(value: boolean): Promise<void> {
  return windowSetFullscreen('main', value);
}

/**
 * Spell checking for the manuscript: the host loads the dictionaries on the
 * first editor, not at start. Without a host (or an older one) the editor
 * simply goes without.
 */
export function loadSpelling(): void {
  windowLoadSpelling('main').catch(() => undefined);
}
