import { useEffect, useLayoutEffect, useRef } from 'react';

function fitHeight(element: HTMLTextAreaElement): void {
  element.style.height = 'auto';
  element.style.height = `${element.scrollHeight}px`;
}

interface ChapterTitleFieldProps {
  value: string;
  onChange(value: string): void;
  /** Enter moves on to the text instead of breaking the title. */
  onEnter(): void;
}

/**
 * The chapter title: one logical line that wraps instead of being cut off
 * when the editor is narrowed by a panel, growing with its text.
 */
export function ChapterTitleField({ value, onChange, onEnter }: ChapterTitleFieldProps) {
  const field = useRef<HTMLTextAreaElement>(null);

  useLayoutEffect(() => {
    if (field.current) fitHeight(field.current);
  }, [value]);

  // A panel opening or closing changes the width, and so the lines needed.
  useEffect(() => {
    const element = field.current;
    if (!element || typeof ResizeObserver === 'undefined') return;
    let width = element.clientWidth;
    const observer = new ResizeObserver(() => {
      if (element.clientWidth === width) return;
      width = element.clientWidth;
      fitHeight(element);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  return (
    <label className="chapter-title-field">
      <span className="field-label">Capítulo Actual</span>
      <textarea
        ref={field}
        rows={1}
        className="chapter-title-input"
        value={value}
        placeholder="Sin título..."
        onChange={(event) => onChange(event.target.value.replace(/\n/g, ' '))}
        onKeyDown={(event) => {
          if (event.key !== 'Enter') return;
          event.preventDefault();
          onEnter();
        }}
      />
    </label>
  );
}
