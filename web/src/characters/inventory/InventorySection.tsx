import { Archive, Backpack, Crosshair, Plus, Search, Settings, X } from 'lucide-react';
import { useCallback, useState } from 'react';
import { useModals } from '../../ui/services/ModalProvider';
import { sameId, text } from '../../world/sheet/records';
import { updateAt, withoutIndex } from '../lists';
import type { Id, NamedRow, Slot } from '../types';
import type { SheetEditing } from '../sheet/editing';
import { Panel } from '../sheet/fields';
import { archiveItems, ownedItems, rarityTone } from './inventory';
import { newSlot, slotIcon, slotItem } from './loadout';
import { assignItem, removeItem } from './ownership';
import { AssignDialog, SlotSettingsDialog } from './SlotDialogs';

/**
 * The sheet's copy of the item list. It starts from the list the caller
 * handed in and takes each ownership change as it is stored, so an item
 * moves between the lists at once; the copy also outlives closing the sheet,
 * as the caller's list is only read again after a save.
 */
export function useSheetItems(allItems: readonly NamedRow[]) {
  const [copy, setCopy] = useState({ source: allItems, items: allItems });
  if (copy.source !== allItems) setCopy({ source: allItems, items: allItems });
  const storedMetadata = useCallback(
    (id: Id, metadata: string) =>
      setCopy((current) => ({ ...current, items: current.items.map((item) => (sameId(item.id, id) ? { ...item, metadata } : item)) })),
    [],
  );
  return { items: copy.source === allItems ? copy.items : allItems, storedMetadata };
}

interface InventorySectionProps {
  editing: SheetEditing;
  items: readonly NamedRow[];
  /** Takes an item's metadata as just stored. */
  onStored(id: Id, metadata: string): void;
}

/** "Inventario": the items the character owns, the archive to give it more, and its equipment slots. */
export function InventorySection({ editing, items, onStored }: InventorySectionProps) {
  const { showToast } = useModals();
  const [search, setSearch] = useState('');
  const [pending, setPending] = useState<readonly string[]>([]);
  const characterId = editing.row.id;
  const name = editing.row.name ?? '';
  const owned = ownedItems(items, characterId);
  const offered = archiveItems(items, characterId, search);

  const change = async (item: NamedRow, give: boolean) => {
    if (characterId === undefined || pending.includes(String(item.id))) return;
    setPending((list) => [...list, String(item.id)]);
    try {
      onStored(item.id, give ? await assignItem(item.id, characterId) : await removeItem(item.id, characterId));
      showToast(give ? 'Objeto asignado con éxito' : 'Objeto removido', 'success');
    } catch (error) {
      // The lists keep what was stored before: nothing changed.
      console.error(give ? 'Error assigning item' : 'Error removing item', error);
      showToast('Error al actualizar el inventario.', 'error');
    } finally {
      setPending((list) => list.filter((id) => id !== String(item.id)));
    }
  };

  return (
    <div className="inv-section" data-testid="inventory">
      <div className="inv-columns">
        <Panel title={`Inventario de ${name}`} icon={<Backpack size={18} aria-hidden />}>
          <span className="badge cs-panel-badge">{owned.length} Objetos</span>
          {owned.length === 0 ? (
            <p className="inv-empty">Cámara de Tesoros Vacía</p>
          ) : (
            <ul className="inv-list" aria-label="Objetos del personaje">
              {owned.map((item) => {
                const rarity = rarityTone(item.rarity);
                return (
                  <li key={String(item.id)} className="inv-item" data-testid="owned-item">
                    <span className="inv-item-name">{text(item.name)}</span>
                    <span className={`inv-rarity is-${rarity.tone}`}>{rarity.label}</span>
                    <button
                      type="button"
                      className="icon-button"
                      aria-label={`Quitar ${text(item.name)}`}
                      disabled={pending.includes(String(item.id))}
                      onClick={() => void change(item, false)}
                    >
                      <X size={15} />
                    </button>
                  </li>
                );
              })}
            </ul>
          )}
        </Panel>
        <Panel title="Archivo de Armas & Reliquias" icon={<Archive size={18} aria-hidden />}>
          <label className="search inv-search">
            <Search size={16} aria-hidden />
            <input aria-label="Buscar equipo global" placeholder="Buscar equipo global..." value={search} onChange={(event) => setSearch(event.target.value)} />
          </label>
          {characterId === undefined ? (
            // Ownership is written against the character's id, which a new character gets when first saved.
            <p className="cs-empty">Guarda el personaje antes de asignarle objetos.</p>
          ) : (
            <ul className="inv-list inv-archive" aria-label="Archivo de objetos">
              {offered.map((item) => (
                <li key={String(item.id)}>
                  <button
                    type="button"
                    className="inv-item inv-offer"
                    data-testid="archive-item"
                    disabled={pending.includes(String(item.id))}
                    onClick={() => void change(item, true)}
                  >
                    <span className="inv-item-name">{text(item.name)}</span>
                    <span className="inv-type">{text(item.type)}</span>
                    <Plus size={15} aria-hidden />
                  </button>
                </li>
              ))}
            </ul>
          )}
        </Panel>
      </div>
      <Loadout editing={editing} items={items} owned={owned} />
    </div>
  );
}

interface LoadoutProps {
  editing: SheetEditing;
  items: readonly NamedRow[];
  owned: readonly NamedRow[];
}

/** " Loadout Activo": the slots live in the profile and are stored with the sheet. */
function Loadout({ editing, items, owned }: LoadoutProps) {
  const [assigning, setAssigning] = useState<number | null>(null);
  const [configuring, setConfiguring] = useState<number | null>(null);
  const slots = editing.profile.loadout;
  const setSlots = (change: (list: Slot[]) => Slot[]) => editing.changeProfile((profile) => ({ ...profile, loadout: change(profile.loadout) }));
  const configured = configuring === null ? undefined : slots[configuring];

  // The dialogs sit outside the glass panel: its backdrop filter would make
  // it the frame of their fixed backdrop, which would then cover the panel only.
  return (
    <>
      <Panel title="Loadout Activo" icon={<Crosshair size={18} aria-hidden />}>
        <button
          type="button"
          className="icon-button cs-panel-corner"
          aria-label="Añadir slot"
          title="Añadir slot"
          onClick={() => setSlots((list) => [...list, newSlot()])}
        >
          <Plus size={18} />
        </button>
        {slots.length === 0 ? <p className="cs-empty">No hay slots definidos</p> : null}
        <div className="inv-slots">
          {slots.map((slot, index) => {
            const Icon = slotIcon(slot.icon);
            const item = slotItem(slot, items, editing.row.id);
            return (
              <div key={slot.id ?? index} className={`inv-slot ${item ? 'is-filled' : ''}`} data-testid="slot">
                <button type="button" className="inv-slot-main" onClick={() => setAssigning(index)}>
                  <Icon size={26} aria-hidden />
                  <span className="inv-slot-label">{slot.label}</span>
                  <span className="inv-slot-item">{item ? text(item.name) : 'Vacío'}</span>
                </button>
                {slot.itemId !== null && slot.itemId !== undefined ? (
                  <button
                    type="button"
                    className="icon-button inv-slot-clear"
                    aria-label={`Vaciar ${slot.label}`}
                    onClick={() => setSlots((list) => updateAt(list, index, { itemId: null }))}
                  >
                    <X size={14} />
                  </button>
                ) : null}
                <button type="button" className="icon-button inv-slot-gear" aria-label={`Configurar ${slot.label}`} onClick={() => setConfiguring(index)}>
                  <Settings size={14} />
                </button>
              </div>
            );
          })}
        </div>
        <p className="cs-hint-text">Click en un slot para asignar objeto del inventario. Usa el engranaje para personalizar el tipo de slot.</p>
      </Panel>
      {assigning !== null ? (
        <AssignDialog
          characterName={editing.row.name ?? ''}
          owned={owned}
          onChoose={(item) => {
            setSlots((list) => updateAt(list, assigning, { itemId: item.id }));
            setAssigning(null);
          }}
          onClose={() => setAssigning(null)}
        />
      ) : null}
      {configuring !== null && configured ? (
        <SlotSettingsDialog
          slot={configured}
          onChange={(change) => setSlots((list) => updateAt(list, configuring, change))}
          onDelete={() => {
            setSlots((list) => withoutIndex(list, configuring));
            setConfiguring(null);
          }}
          onClose={() => setConfiguring(null)}
        />
      ) : null}
    </>
  );
}
