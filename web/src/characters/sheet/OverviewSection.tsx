import { Brain, Globe2, User } from 'lucide-react';
import type { ReactNode } from 'react';
import type { Id, NamedRow, NovelRow } from '../types';
import { CustomAttributes } from './CustomAttributes';
import { changeGroup, type SheetEditing } from './editing';
import { FactionPicker } from './FactionPicker';
import { Panel, TextField } from './fields';
import { PortraitCard } from './PortraitCard';
import { SagaAppearance } from './SagaAppearance';
import { TagEditor } from './TagEditor';
import { Traits } from './Traits';

export const ROLE_SHORTCUTS = ['Protagonista', 'Antagonista', 'Secundario', 'Villano'] as const;

export interface WorldLists {
  allLocations: readonly NamedRow[];
  allFactions: readonly NamedRow[];
  allMagicSystems: readonly NamedRow[];
  allCultures: readonly NamedRow[];
}

interface RowPickerProps {
  label: string;
  empty: string;
  rows: readonly NamedRow[];
  value: Id | null | undefined;
  onChange(id: Id | null): void;
}

/** A selector of rows of another table; the id is kept as the row has it (a number from the database). */
function RowPicker({ label, empty, rows, value, onChange }: RowPickerProps) {
  return (
    <label className="cs-field">
      <span className="field-label">{label}</span>
      <select
        className="field"
        value={value === null || value === undefined ? '' : String(value)}
        onChange={(event) => onChange(rows.find((row) => String(row.id) === event.target.value)?.id ?? null)}
      >
        <option value="">{empty}</option>
        {rows.map((row) => (
          <option key={String(row.id)} value={String(row.id)}>
            {String(row.name ?? row.title ?? '')}
          </option>
        ))}
      </select>
    </label>
  );
}

function Roles({ editing }: { editing: SheetEditing }) {
  const role = editing.row.role ?? '';
  const isShortcut = (ROLE_SHORTCUTS as readonly string[]).includes(role);
  return (
    <div className="cs-field">
      <span className="field-label">Rol</span>
      <div className="cs-choices" role="group" aria-label="Rol">
        {ROLE_SHORTCUTS.map((shortcut) => (
          <button
            key={shortcut}
            type="button"
            className={`cs-choice ${shortcut === role ? 'is-active' : ''}`}
            aria-pressed={shortcut === role}
            onClick={() => editing.changeRow({ role: shortcut })}
          >
            {shortcut}
          </button>
        ))}
        <input
          className="field cs-role-other"
          aria-label="Otro rol"
          placeholder="Otro..."
          value={isShortcut ? '' : role}
          onChange={(event) => editing.changeRow({ role: event.target.value })}
        />
      </div>
    </div>
  );
}

function Columns({ children }: { children: ReactNode }) {
  return <div className="cs-columns">{children}</div>;
}

interface OverviewProps {
  editing: SheetEditing;
  /** Novels of "Aparición en Saga". */
  allNovels: readonly NovelRow[];
  /** Novels of "Novela Asignada". */
  assignableNovels: readonly NovelRow[];
  world: WorldLists;
  /** The last analysis result, shown between the attributes and the traits. */
  analysis: ReactNode;
}

/** "Resumen": portrait, profile, saga, world links, narrative context, attributes and traits. */
export function OverviewSection({ editing, allNovels, assignableNovels, world, analysis }: OverviewProps) {
  const { vitals } = editing.profile;
  const setVitals = (change: Partial<typeof vitals>) => changeGroup(editing, 'vitals', change);
  return (
    <div className="cs-overview">
      <div className="cs-overview-top">
        <PortraitCard editing={editing} />
        <div className="cs-stack">
          <Panel title="Perfil del Personaje" icon={<User size={16} aria-hidden />}>
            <Columns>
              <TextField label="Edad" value={vitals.age} onChange={(age) => setVitals({ age })} />
              <TextField label="Altura" value={vitals.height} onChange={(height) => setVitals({ height })} />
              <TextField label="Arquetipo" value={vitals.archetype} onChange={(archetype) => setVitals({ archetype })} />
            </Columns>
            <TextField
              label="Apodos / Alias (Separados por coma)"
              value={vitals.nicknames}
              placeholder="Ej: Plav-05, Lider Raven..."
              onChange={(nicknames) => setVitals({ nicknames })}
            />
            <TextField
              label="Rango Táctico / Militar"
              value={vitals.rank}
              placeholder="Ej: Capitán, Comandante..."
              onChange={(rank) => setVitals({ rank })}
            />
          </Panel>
          <SagaAppearance editing={editing} novels={allNovels} />
        </div>
      </div>

      <Panel title="Vínculos con el Universo" icon={<Globe2 size={16} aria-hidden />}>
        <Columns>
          <RowPicker
            label="Ubicación / Origen"
            empty="-- Paradero Desconocido --"
            rows={world.allLocations}
            value={vitals.location_id}
            onChange={(location_id) => setVitals({ location_id })}
          />
          <RowPicker
            label="Cultura / Etnia"
            empty="-- Sin Cultura Específica --"
            rows={world.allCultures}
            value={vitals.culture_id}
            onChange={(culture_id) => setVitals({ culture_id })}
          />
        </Columns>
        <FactionPicker editing={editing} factions={world.allFactions} />
        <RowPicker
          label="Sistema de Poder"
          empty="-- Sin Habilidades Especiales --"
          rows={world.allMagicSystems}
          value={vitals.magic_id}
          onChange={(magic_id) => setVitals({ magic_id })}
        />
      </Panel>

      <Panel title="Contexto Narrativo">
        <RowPicker
          label="Novela Asignada"
          empty="-- Sin Asignar --"
          rows={assignableNovels}
          value={editing.row.novel_id}
          onChange={(novel_id) => editing.changeRow({ novel_id })}
        />
        <Roles editing={editing} />
      </Panel>

      <CustomAttributes editing={editing} />

      {analysis}

      <Panel title="Perfil Psicológico & Rasgos" icon={<Brain size={16} aria-hidden />}>
        <Traits editing={editing} />
        <TagEditor tags={editing.profile.tags} onChange={(tags) => editing.changeProfile((profile) => ({ ...profile, tags }))} />
      </Panel>
    </div>
  );
}
