import type { ReactNode } from 'react';

// Labelled inputs of the sheet. Each shows a text value and reports edits.

interface TextFieldProps {
  label: ReactNode;
  value: unknown;
  onChange(value: string): void;
  placeholder?: string;
  hint?: string;
}

const asText = (value: unknown): string => (typeof value === 'string' || typeof value === 'number' ? String(value) : '');

export function TextField({ label, value, onChange, placeholder, hint }: TextFieldProps) {
  return (
    <label className="cs-field">
      <span className="field-label">
        {label}
        {hint ? <span className="cs-hint">{hint}</span> : null}
      </span>
      <input className="field" value={asText(value)} placeholder={placeholder} onChange={(event) => onChange(event.target.value)} />
    </label>
  );
}

export function TextArea({ label, value, onChange, placeholder, hint, rows = 4 }: TextFieldProps & { rows?: number }) {
  return (
    <label className="cs-field">
      <span className="field-label">
        {label}
        {hint ? <span className="cs-hint">{hint}</span> : null}
      </span>
      <textarea
        className="field cs-textarea"
        rows={rows}
        value={asText(value)}
        placeholder={placeholder}
        onChange={(event) => onChange(event.target.value)}
      />
    </label>
  );
}

/** A card of the sheet with its heading. */
export function Panel({ title, icon, children, className }: { title: ReactNode; icon?: ReactNode; children: ReactNode; className?: string }) {
  return (
    <section className={`cs-panel glass ${className ?? ''}`}>
      <h3 className="cs-panel-title">
        {icon}
        {title}
      </h3>
      {children}
    </section>
  );
}

interface PercentSliderProps {
  label: ReactNode;
  value: number;
  onChange(value: number): void;
}

/** A 0 to 100 slider showing its value in per cent. */
export function PercentSlider({ label, value, onChange }: PercentSliderProps) {
  return (
    <label className="cs-field">
      <span className="cs-slider-head">
        <span className="field-label">{label}</span>
        <span className="cs-slider-value">{value}%</span>
      </span>
      <input type="range" min={0} max={100} step={1} value={value} onChange={(event) => onChange(Number(event.target.value))} />
    </label>
  );
}

interface ChoiceGridProps {
  options: readonly (readonly [value: string, label: string])[];
  value: string;
  onChange(value: string): void;
  label: string;
  className?: string;
}

/** Buttons of which one is chosen. */
export function ChoiceGrid({ options, value, onChange, label, className }: ChoiceGridProps) {
  return (
    <div className={`cs-choices ${className ?? ''}`} role="group" aria-label={label}>
      {options.map(([option, text]) => (
        <button
          key={option}
          type="button"
          className={`cs-choice ${option === value ? 'is-active' : ''}`}
          aria-pressed={option === value}
          onClick={() => onChange(option)}
        >
          {text}
        </button>
      ))}
    </div>
  );
}
