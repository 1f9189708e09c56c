import { X } from 'lucide-react';
import { useState, type KeyboardEvent } from 'react';
import { addTag, removeTag, splitTags, toggleTag } from './tags';

interface TagFieldProps {
  label: string;
  value: unknown;
  onChange(value: string): void;
  placeholder?: string;
  suggestions?: readonly string[];
}

/** Chips kept as one comma-separated text, with suggestion buttons that toggle a word. */
export function TagField({ label, value, onChange, placeholder, suggestions = [] }: TagFieldProps) {
  const [typed, setTyped] = useState('');
  const tags = splitTags(value);
  const commit = () => {
    if (typed.trim() !== '') onChange(addTag(value, typed));
    setTyped('');
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter' || event.key === ',') {
      event.preventDefault();
      commit();
    } else if (event.key === 'Backspace' && typed === '' && tags.length > 0) {
      onChange(removeTag(value, tags.length - 1));
    }
  };
  return (
    <div className="cs-field wb-tag-field" data-testid="tag-field">
      <span className="field-label">{label}</span>
      <div className="cs-chip-row field wb-tag-box">
        {tags.map((tag, index) => (
          <span key={`${index}-${tag}`} className="cs-tag">
            {tag}
            <button type="button" aria-label={`Quitar ${tag}`} onClick={() => onChange(removeTag(value, index))}>
              <X size={12} />
            </button>
          </span>
        ))}
        <input
          className="cs-tag-input"
          aria-label={label}
          placeholder={tags.length === 0 ? (placeholder ?? 'Escribe y presiona enter...') : ''}
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
          onKeyDown={onKeyDown}
          onBlur={commit}
        />
      </div>
      {suggestions.length > 0 ? (
        <div className="wb-suggestions">
          {suggestions.map((word) => (
            <button
              key={word}
              type="button"
              className={`cs-choice wb-suggestion ${tags.includes(word) ? 'is-active' : ''}`}
              aria-pressed={tags.includes(word)}
              onClick={() => onChange(toggleTag(value, word))}
            >
              {word}
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}
