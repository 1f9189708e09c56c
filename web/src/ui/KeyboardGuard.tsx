import { useEffect } from 'react';

type ShortcutKeys = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'>;

/**
 * The web view's developer-tool and view-source shortcuts: F12, Ctrl+Shift+I/J/C,
 * and on macOS Cmd+Option+I/J/C/U. Plain Ctrl/Cmd+U stays free: editors use
 * it for underline.
 */
export function isDeveloperShortcut({ key, ctrlKey, metaKey, shiftKey, altKey }: ShortcutKeys): boolean {
  if (key === 'F12') return true;
  const letter = key.toLowerCase();
  if (ctrlKey && shiftKey && ['i', 'j', 'c'].includes(letter)) return true;
  return metaKey && altKey && ['i', 'j', 'c', 'u'].includes(letter);
}

export function KeyboardGuard() {
  useEffect(() => {
    const suppress = (event: KeyboardEvent) => {
      if (!isDeveloperShortcut(event)) return;
      event.preventDefault();
      event.stopPropagation();
    };
    // Capture phase: nothing on the page sees the shortcut first.
    window.addEventListener('keydown', suppress, true);
    return () => window.removeEventListener('keydown', suppress, true);
  }, []);
  return null;
}
