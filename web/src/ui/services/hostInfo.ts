import { hasHost } from '../../store/bridge';
import { appVersion, shellOpen } from '../../store/hostCommands';

/** Shown until the host has answered, and kept when it cannot. */
export const FALLBACK_VERSION = '1.0.0-rc1';

/** Release candidates show as they are; any other version is shown as its first candidate. */
export function displayVersion(version: string): string {
  return version.includes('rc') ? version : `${version}-rc1`;
}

/** The version the app-info service reports; fails without the host. */
export function lookUpVersion(): Promise<string> {
  return appVersion();
}

/**
 * Opens a web address outside the app. The window refuses to open new
 * windows, so with the host the address goes to the system's browser.
 */
export function openExternalPage(url: string): void {
  if (!hasHost()) {
    window.open(url, '_blank', 'noopener');
    return;
  }
  shellOpen(url).catch((error: unknown) => console.error('Could not open link:', error));
}
