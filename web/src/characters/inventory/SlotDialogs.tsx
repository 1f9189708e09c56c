import { Package, Settings, Trash2 } from 'lucide-react';
import { DialogFrame, DialogHeading } from '../../ui/dialogs/DialogFrame';
import { text } from '../../world/sheet/records';
import type { NamedRow, Slot } from '../types';
import { SLOT_ICONS } from './loadout';

interface AssignDialogProps {
  characterName: string;
  owned: readonly NamedRow[];
  onChoose(item: NamedRow): void;
  onClose(): void;
}

/** "Asignar Equipo": puts one of the character's own items into a slot. */
export function AssignDialog({ characterName, owned, onChoose, onClose }: AssignDialogProps) {
  return (
    <DialogFrame onClose={onClose} testId="assign-dialog">
      {(titleId) => (
        <>
          <DialogHeading
            icon={<Package size={20} />}
            iconTone="tone-brand"
            titleId={titleId}
            title="Asignar Equipo"
            subtitle={`Selecciona un objeto del inventario de ${characterName}`}
          />
          {owned.length === 0 ? (
            <p className="cs-empty">No hay objetos en el inventario para asignar.</p>
          ) : (
            <ul className="inv-list inv-assign">
              {owned.map((item) => (
                <li key={String(item.id)}>
                  <button type="button" className="inv-item inv-choice" onClick={() => onChoose(item)}>
                    <span className="inv-item-name">{text(item.name)}</span>
                    <span className="inv-type">{text(item.type)}</span>
                    <span className="inv-description">{text(item.description) || 'Sin descripción'}</span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </>
      )}
    </DialogFrame>
  );
}

interface SlotSettingsDialogProps {
  slot: Slot;
  onChange(change: Partial<Slot>): void;
  onDelete(): void;
  onClose(): void;
}

/** "Configurar Slot": the slot's label and icon, or the slot's removal. */
export function SlotSettingsDialog({ slot, onChange, onDelete, onClose }: SlotSettingsDialogProps) {
  return (
    <DialogFrame onClose={onClose} testId="slot-dialog">
      {(titleId) => (
        <>
          <DialogHeading icon={<Settings size={20} />} iconTone="tone-brand" titleId={titleId} title="Configurar Slot" />
          <label className="cs-field">
            <span className="field-label">Etiqueta del Slot</span>
            <input className="field" value={slot.label} onChange={(event) => onChange({ label: event.target.value })} />
          </label>
          <div className="cs-field">
            <span className="field-label">Icono del Slot</span>
            <div className="inv-icons" role="group" aria-label="Icono del Slot">
              {SLOT_ICONS.map(([name, Icon]) => (
                <button
                  key={name}
                  type="button"
                  className={`inv-icon ${slot.icon === name ? 'is-active' : ''}`}
                  aria-label={name}
                  aria-pressed={slot.icon === name}
                  onClick={() => onChange({ icon: name })}
                >
                  <Icon size={18} />
                </button>
              ))}
            </div>
          </div>
          <div className="dialog-actions inv-dialog-actions">
            <button type="button" className="button button-ghost inv-danger" onClick={onDelete}>
              <Trash2 size={16} aria-hidden /> Eliminar Slot
            </button>
            <button type="button" className="button button-primary" onClick={onClose}>
              Finalizar
            </button>
          </div>
        </>
      )}
    </DialogFrame>
  );
}
