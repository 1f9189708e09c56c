import { Search, X } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { findById, includesText, sameId, type Id, type NamedRow } from './records';

/** The entities whose name holds the text and that are not chosen yet. */
export function pickable(list: readonly NamedRow[], chosen: readonly Id[], search: string): NamedRow[] {
  return list.filter((entry) => includesText(entry.name, search) && !chosen.some((id) => sameId(id, entry.id)));
}

interface EntityPickerProps {
  label: ReactNode;
  list: readonly NamedRow[];
  chosen: readonly Id[];
  onChange(ids: Id[]): void;
  searchPlaceholder: string;
  noMatch: string;
  /** Shown below the box when nothing is chosen; nothing when absent. */
  none?: string;
  testId?: string;
}

/** A search box that adds entities to a list of ids, and the chosen ones as removable chips. */
export function EntityPicker({ label, list, chosen, onChange, searchPlaceholder, noMatch, none, testId }: EntityPickerProps) {
  const [search, setSearch] = useState('');
  const matches = search === '' ? [] : pickable(list, chosen, search);
  // Ids no longer in the list are kept but not shown.
  const shown = chosen.map((id) => findById(list, id)).filter((entry): entry is NamedRow => entry !== undefined);
  return (
    <div className="cs-field wb-picker" data-testid={testId}>
      <span className="field-label">{label}</span>
      <label className="search wb-picker-search">
        <Search size={14} aria-hidden />
        <input aria-label={searchPlaceholder} placeholder={searchPlaceholder} value={search} onChange={(event) => setSearch(event.target.value)} />
      </label>
      {search !== '' ? (
        <ul className="wb-picker-results glass" role="listbox">
          {matches.length === 0 ? <li className="muted small">{noMatch}</li> : null}
          {matches.map((entry) => (
            <li key={String(entry.id)}>
              <button
                type="button"
                role="option"
                aria-selected={false}
                onClick={() => {
                  onChange([...chosen, entry.id]);
                  setSearch('');
                }}
              >
                {entry.name}
              </button>
            </li>
          ))}
        </ul>
      ) : null}
      <div className="cs-chip-row">
        {shown.map((entry) => (
          <span key={String(entry.id)} className="cs-tag">
            {entry.name}
            <button type="button" aria-label={`Quitar ${entry.name ?? ''}`} onClick={() => onChange(chosen.filter((id) => !sameId(id, entry.id)))}>
              <X size={12} />
            </button>
          </span>
        ))}
        {shown.length === 0 && none ? <span className="muted small">{none}</span> : null}
      </div>
    </div>
  );
}
