import { Trash2 } from 'lucide-react';
import type { Key, ReactNode } from 'react';
import { text, type Metadata } from './records';

/** The entries stored in a metadata value; anything but a list holds none. */
export const entriesOf = <T extends Metadata = Metadata>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

export interface EntryRow<T> {
  entry: T;
  index: number;
  /** Writes `change` into this entry. */
  edit(change: Partial<T>): void;
  /** The button that removes this entry. */
  bin: ReactNode;
}

interface EntryListProps<T extends Metadata> {
  entries: readonly T[];
  onChange(entries: T[]): void;
  addLabel: ReactNode;
  onAdd(): void;
  /** The line shown while the list is empty, when the list has one. */
  empty?: string;
  keyOf(entry: T, index: number): Key;
  /** The class of each entry's item; a plain row when left out. */
  rowClass?: string;
  rowTestId?: string;
  /** The entry's name as its bin's label quotes it. */
  nameOf?(entry: T): string;
  children(row: EntryRow<T>): ReactNode;
}

/** A list of entries a sheet edits in place by position: an add button, the rows and their bins. */
export function EntryList<T extends Metadata>({ entries, onChange, addLabel, onAdd, empty, keyOf, rowClass = 'wb-list-row', rowTestId, nameOf = (entry) => text(entry.name), children }: EntryListProps<T>) {
  return (
    <>
      <button type="button" className="link-button small" onClick={onAdd}>
        {addLabel}
      </button>
      {empty !== undefined && entries.length === 0 ? <p className="muted small">{empty}</p> : null}
      <ul className="wb-list">
        {entries.map((entry, index) => (
          <li key={keyOf(entry, index)} className={rowClass} data-testid={rowTestId}>
            {children({
              entry,
              index,
              edit: (change) => onChange(entries.map((other, at) => (at === index ? { ...other, ...change } : other))),
              bin: (
                <button type="button" className="icon-button" aria-label={`Quitar ${nameOf(entry)}`} onClick={() => onChange(entries.filter((_, at) => at !== index))}>
                  <Trash2 size={14} />
                </button>
              ),
            })}
          </li>
        ))}
      </ul>
    </>
  );
}
