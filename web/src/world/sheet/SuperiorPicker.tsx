import { text, type EntityRow, type NamedRow } from './records';

export interface Superior {
  parent_type: string | null;
  parent_id: number | null;
}

interface SuperiorPickerProps {
  row: EntityRow;
  /** The kinds a superior may be, as [stored value, label]. */
  kinds: readonly (readonly [string, string])[];
  /** The rows to choose from for each kind. */
  lists: Readonly<Record<string, readonly NamedRow[]>>;
  /** The columns to change: both on a new kind, the id alone on a new row. */
  onChange(change: Partial<Superior>): void;
}

/** The row's superior: its kind, then one of that kind's rows; a new kind clears the row chosen. */
export function SuperiorPicker({ row, kinds, lists, onChange }: SuperiorPickerProps) {
  const kind = text(row.parent_type);
  return (
    <div className="wb-two-columns">
      <select className="field" aria-label="Tipo de superior" value={kind} onChange={(event) => onChange({ parent_type: event.target.value || null, parent_id: null })}>
        <option value="">-- Tipo --</option>
        {kinds.map(([value, label]) => (
          <option key={value} value={value}>
            {label}
          </option>
        ))}
      </select>
      <select
        className="field"
        aria-label="Superior"
        disabled={kind === ''}
        value={row.parent_id === null || row.parent_id === undefined ? '' : String(row.parent_id)}
        onChange={(event) => onChange({ parent_id: event.target.value === '' ? null : Number(event.target.value) })}
      >
        <option value="">-- Seleccionar --</option>
        {(Object.hasOwn(lists, kind) ? lists[kind]! : []).map((entry) => (
          <option key={String(entry.id)} value={String(entry.id)}>
            {text(entry.name)}
          </option>
        ))}
      </select>
    </div>
  );
}
