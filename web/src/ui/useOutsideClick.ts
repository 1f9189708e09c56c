import { useEffect, type RefObject } from 'react';

/** While `open`, a press outside `area` calls `close` (menus and pop-overs). */
export function useOutsideClick(area: RefObject<HTMLElement | null>, open: boolean, close: () => void): void {
  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: MouseEvent) => {
      if (!area.current?.contains(event.target as Node)) close();
    };
    document.addEventListener('mousedown', closeOutside);
    return () => document.removeEventListener('mousedown', closeOutside);
  }, [area, open, close]);
}
