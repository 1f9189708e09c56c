import { X } from 'lucide-react';
import { useState } from 'react';
import { containsId } from '../lists';
import type { Id, NamedRow } from '../types';
import { changeGroup, type SheetEditing } from './editing';

const sameId = (a: Id, b: Id): boolean => String(a) === String(b);

/** "Bandos / Organizaciones": the factions the character belongs to, and a search to add one. */
export function FactionPicker({ editing, factions }: { editing: SheetEditing; factions: readonly NamedRow[] }) {
  const [search, setSearch] = useState('');
  const assigned = editing.profile.vitals.faction_ids;
  const setAssigned = (ids: Id[]) => changeGroup(editing, 'vitals', { faction_ids: ids });
  const text = search.toLowerCase();
  const matches = factions.filter(
    (faction) => String(faction.name ?? '').toLowerCase().includes(text) && !containsId(assigned, faction.id),
  );

  return (
    <div className="cs-field">
      <span className="field-label">Bandos / Organizaciones</span>
      <div className="cs-chip-row">
        {assigned.map((id) => {
          // An id whose faction is gone shows nothing.
          const faction = factions.find((row) => sameId(row.id, id));
          return faction ? (
            <button
              key={String(id)}
              type="button"
              className="cs-tag"
              aria-label={`Quitar ${faction.name ?? ''}`}
              onClick={() => setAssigned(assigned.filter((other) => !sameId(other, id)))}
            >
              {faction.name}
              <X size={12} aria-hidden />
            </button>
          ) : null;
        })}
      </div>
      <div className="cs-combo">
        <input
          className="field"
          value={search}
          placeholder="Buscar o asignar organización..."
          onChange={(event) => setSearch(event.target.value)}
        />
        {search ? (
          <ul className="cs-combo-list glass" role="listbox">
            {matches.length === 0 ? <li className="muted">No se encontraron resultados</li> : null}
            {matches.map((faction) => (
              <li key={String(faction.id)}>
                <button
                  type="button"
                  role="option"
                  aria-selected={false}
                  onClick={() => {
                    setAssigned([...assigned, faction.id]);
                    setSearch('');
                  }}
                >
                  {faction.name}
                </button>
              </li>
            ))}
          </ul>
        ) : null}
      </div>
    </div>
  );
}
