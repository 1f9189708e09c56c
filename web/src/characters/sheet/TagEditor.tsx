import { X } from 'lucide-react';
import { useState, type KeyboardEvent } from 'react';
import { accessoryList, addUnique, commitAccessory, typeAccessories, withoutIndex } from '../lists';

function TagChips({ tags, onRemove }: { tags: readonly string[]; onRemove(index: number): void }) {
  return (
    <>
      {tags.map((tag, index) => (
        <span key={`${index}-${tag}`} className="cs-tag">
          {tag}
          <button type="button" aria-label={`Quitar ${tag}`} onClick={() => onRemove(index)}>
            <X size={12} />
          </button>
        </span>
      ))}
    </>
  );
}

/** "Descriptor de Etiquetas": tags, and an input opened by "+ Etiqueta" that adds one. */
export function TagEditor({ tags, onChange }: { tags: string[]; onChange(tags: string[]): void }) {
  const [adding, setAdding] = useState<string | null>(null);
  const finish = () => {
    if (adding !== null) onChange(addUnique(tags, adding));
    setAdding(null);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') finish();
    if (event.key === 'Escape') {
      // Escape closes the input only, not the sheet or a dialog behind it.
      event.stopPropagation();
      setAdding(null);
    }
  };
  return (
    <div className="cs-field">
      <span className="field-label">Descriptor de Etiquetas</span>
      <div className="cs-chip-row">
        <TagChips tags={tags} onRemove={(index) => onChange(withoutIndex(tags, index))} />
        {adding === null ? (
          <button type="button" className="cs-tag cs-tag-add" onClick={() => setAdding('')}>
            + Etiqueta
          </button>
        ) : (
          <input
            className="cs-tag-input"
            autoFocus
            aria-label="Nueva etiqueta"
            value={adding}
            onChange={(event) => setAdding(event.target.value)}
            onKeyDown={onKeyDown}
            onBlur={finish}
          />
        )}
      </div>
    </div>
  );
}

/**
 * Accessories as tags: commas split the typed text into entries, Enter or
 * leaving the field adds the rest, Backspace in an empty field removes the last.
 */
export function AccessoriesInput({ value, onChange }: { value: unknown; onChange(entries: string[]): void }) {
  const entries = accessoryList(value);
  const [field, setField] = useState('');
  const apply = (next: { entries: string[]; field: string }) => {
    if (next.entries.length !== entries.length) onChange(next.entries);
    setField(next.field);
  };
  return (
    <div className="cs-chip-row cs-accessories glass">
      <TagChips tags={entries} onRemove={(index) => onChange(withoutIndex(entries, index))} />
      <input
        className="cs-tag-input cs-accessories-input"
        aria-label="Accesorios & Marcas Distintivas"
        value={field}
        placeholder="Joyas, tatuajes, defectos físicos o cualquier detalle que lo haga único visualmente..."
        onChange={(event) => apply(typeAccessories(entries, event.target.value))}
        onKeyDown={(event) => {
          if (event.key === 'Enter') apply(commitAccessory(entries, field));
          else if (event.key === 'Backspace' && field === '' && entries.length > 0) onChange(entries.slice(0, -1));
        }}
        onBlur={() => apply(commitAccessory(entries, field))}
      />
    </div>
  );
}
