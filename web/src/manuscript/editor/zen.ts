import { windowSetFullscreen } from '../../store/hostCommands';

/** Puts the main window into or out of the desktop's full-screen mode. */
export function setWindowFullscreen(value: boolean): Promise<void> {
  return windowSetFullscreen('main', value);
}
