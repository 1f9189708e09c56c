import { useEffect, useRef, useState } from 'react';
import { DialogFrame } from './DialogFrame';

export interface PromptOptions {
  title: string;
  description?: string;
  /** A visible name above the field; the title names it otherwise. */
  label?: string;
  placeholder?: string;
  defaultValue?: string;
  confirmText?: string;
  cancelText?: string;
  onConfirm?(text: string): void;
  showColorOptions?: boolean;
  onConfirmWithColor?(text: string, color: string): void;
}

export const CONNECTION_COLORS = [
  '#ec4899',
  '#3b82f6',
  '#10b981',
  '#f59e0b',
  '#8b5cf6',
  '#ef4444',
  '#06b6d4',
  '#ffffff',
] as const;

const FOCUS_DELAY_MS = 100;

/** One text field; the text is passed on exactly as typed, even when empty. */
export function PromptDialog({ options, onClose }: { options: PromptOptions; onClose(): void }) {
  const [text, setText] = useState(options.defaultValue ?? '');
  const [color, setColor] = useState<string>(CONNECTION_COLORS[0]);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    // Focus after the opening animation has placed the field.
    const timer = setTimeout(() => input.current?.focus(), FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);

  const confirm = () => {
    if (options.onConfirmWithColor) options.onConfirmWithColor(text, color);
    else options.onConfirm?.(text);
    onClose();
  };

  return (
    <DialogFrame onClose={onClose} className="dialog-small" testId="prompt-dialog">
      {(titleId) => (
        <form
          onSubmit={(event) => {
            event.preventDefault();
            confirm();
          }}
        >
          <h2 id={titleId} className="dialog-title">
            {options.title}
          </h2>
          {options.description ? <p className="dialog-message">{options.description}</p> : null}
          {options.label ? (
            <label className="field-label" htmlFor={`${titleId}-field`}>
              {options.label}
            </label>
          ) : null}
          <input
            ref={input}
            id={`${titleId}-field`}
            className="field"
            value={text}
            placeholder={options.placeholder ?? ''}
            onChange={(event) => setText(event.target.value)}
            aria-label={options.label ?? options.title}
          />
          {options.showColorOptions ? (
            <fieldset className="color-options">
              <legend className="field-label">Color de la conexión</legend>
              {CONNECTION_COLORS.map((option) => (
                <button
                  key={option}
                  type="button"
                  className={`color-swatch ${option === color ? 'is-selected' : ''}`}
                  style={{ background: option }}
                  aria-label={option}
                  aria-pressed={option === color}
                  onClick={() => setColor(option)}
                />
              ))}
            </fieldset>
          ) : null}
          <div className="dialog-actions">
            <button type="button" className="button button-ghost" onClick={onClose}>
              {options.cancelText ?? 'Cancelar'}
            </button>
            <button type="submit" className="button button-primary">
              {options.confirmText ?? 'Confirmar'}
            </button>
          </div>
        </form>
      )}
    </DialogFrame>
  );
}
