import { useEffect, useState } from 'react';

/**
 * Below this width the sidebar keeps to its icons, so the screens keep their
 * room (the window opens at 800 pixels wide).
 */
export const NARROW_WINDOW_QUERY = '(max-width: 1023px)';

function matches(): boolean {
  // Without media queries (the test environment) the window counts as wide.
  return typeof window.matchMedia === 'function' && window.matchMedia(NARROW_WINDOW_QUERY).matches;
}

/** Whether the window is narrow now; follows resizes across the limit. */
export function useNarrowWindow(): boolean {
  const [narrow, setNarrow] = useState(matches);
  useEffect(() => {
    if (typeof window.matchMedia !== 'function') return;
    const query = window.matchMedia(NARROW_WINDOW_QUERY);
    const follow = () => setNarrow(query.matches);
    follow();
    query.addEventListener('change', follow);
    return () => query.removeEventListener('change', follow);
  }, []);
  return narrow;
}
