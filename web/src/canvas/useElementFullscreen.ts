import { useCallback, useEffect, useState, type RefObject } from 'react';

/**
 * Element full screen for one part of the page. The state follows the
 * document, so leaving with Escape or the window manager updates the button.
 */
export function useElementFullscreen(element: RefObject<HTMLElement | null>) {
  const [active, setActive] = useState(false);
  useEffect(() => {
    const follow = () => setActive(document.fullscreenElement !== null && document.fullscreenElement === element.current);
    document.addEventListener('fullscreenchange', follow);
    return () => document.removeEventListener('fullscreenchange', follow);
  }, [element]);
  const toggle = useCallback(() => {
    const request = document.fullscreenElement ? document.exitFullscreen() : element.current?.requestFullscreen();
    request?.catch((error: unknown) => console.error('Full screen refused:', error));
  }, [element]);
  return { active, toggle };
}
