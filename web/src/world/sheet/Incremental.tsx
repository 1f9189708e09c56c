import { useEffect, useRef, useState, type ReactNode } from 'react';

/** How many cards a list shows at first, and adds each time its end comes near. */
export const LIST_STEP = 60;

/**
 * A long list shown a part at a time: the first `step` entries, and `step`
 * more whenever the marker after them comes within a screen of view. A new
 * list (another search) starts again at `step`. Where the page cannot watch
 * visibility, everything is shown.
 */
export function useIncremental<T>(items: readonly T[], step = LIST_STEP): { shown: readonly T[]; more: ReactNode } {
  const [limit, setLimit] = useState(step);
  const [seen, setSeen] = useState(items);
  if (seen !== items) {
    setSeen(items);
    setLimit(step);
  }
  const marker = useRef<HTMLDivElement>(null);
  const complete = limit >= items.length;

  useEffect(() => {
    const element = marker.current;
    if (complete || !element) return;
    if (typeof IntersectionObserver === 'undefined') {
      setLimit(items.length);
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) setLimit((current) => current + step);
      },
      { rootMargin: '100% 0px' },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [complete, items.length, step, limit]);

  return {
    shown: complete ? items : items.slice(0, limit),
    more: complete ? null : <div ref={marker} className="wb-more" data-testid="list-more" aria-hidden />,
  };
}
