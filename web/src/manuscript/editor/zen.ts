import { invoke } from '../../store/bridge';

/** Puts the main window into or out of the desktop's full-screen mode. */
export function setWindowFullscreen(value: boolean): Promise<void> {
  return invoke<void>('plugin:window|set_fullscreen', { label: 'main', value });
}
