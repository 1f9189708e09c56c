import { ArrowLeft, Search } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState, type ReactNode } from 'react';
import { useModals } from '../../ui/services/ModalProvider';
import { deleteEntity, loadMembers, saveEntity, type EntityKind, type ListOrder } from './entityStore';
import type { EntityRow, Id, StoredRow } from './records';

export interface ModuleTexts {
  loadLog: string;
  saved: string;
  saveError: string;
  saveLog: string;
  deleteTitle: string;
  deleteMessage(row: EntityRow): string;
  deleted: string;
}

export interface ModulePageInputs {
  novelId: Id;
  activeNovelIds: readonly Id[];
  onBack(): void;
}

/**
 * The list of a module page and its writes: loaded for the active novels (or
 * the default home novel alone), reloaded after each save and delete.
 */
export function useModulePage<T extends EntityRow = StoredRow>(kind: EntityKind, order: ListOrder, inputs: ModulePageInputs, texts: ModuleTexts) {
  const { showToast, openConfirmation } = useModals();
  const [rows, setRows] = useState<T[]>([]);
  // Compared by content: callers hand a new array with the same ids on every render.
  const idsKey = JSON.stringify(inputs.activeNovelIds.length > 0 ? inputs.activeNovelIds : [inputs.novelId]);
  const ids = useMemo(() => JSON.parse(idsKey) as Id[], [idsKey]);

  const reload = useCallback(async () => {
    try {
      setRows(await loadMembers<T>(kind.table, ids, order));
    } catch (error) {
      console.error(texts.loadLog, error);
    }
  }, [kind.table, ids, order, texts.loadLog]);

  useEffect(() => {
    void reload();
  }, [reload]);

  /** Stores the row; true when stored (the caller then closes its sheet). */
  const save = async (row: EntityRow): Promise<boolean> => {
    try {
      await saveEntity(kind, row, inputs.novelId);
    } catch (error) {
      console.error(texts.saveLog, error);
      showToast(texts.saveError, 'error');
      return false;
    }
    await reload();
    showToast(texts.saved, 'success');
    return true;
  };

  const confirmDelete = (row: EntityRow) => {
    const id = row.id;
    if (id === undefined || id === null) return;
    openConfirmation({
      title: texts.deleteTitle,
      message: texts.deleteMessage(row),
      type: 'danger',
      confirmText: 'Eliminar',
      onConfirm: async () => {
        try {
          await deleteEntity(kind.table, id);
        } catch (error) {
          console.error(`Error deleting from ${kind.table}`, error);
          return;
        }
        await reload();
        showToast(texts.deleted, 'success');
      },
    });
  };

  return { rows, reload, save, confirmDelete };
}

interface PageHeadProps {
  onBack(): void;
  title: string;
  subtitle: string;
  createLabel: string;
  createIcon: ReactNode;
  onCreate(): void;
}

export function PageHead({ onBack, title, subtitle, createLabel, createIcon, onCreate }: PageHeadProps) {
  return (
    <div className="screen-head">
      <div>
        <button type="button" className="link-button" onClick={onBack}>
          <ArrowLeft size={16} aria-hidden /> Volver
        </button>
        <h2 className="screen-title">{title}</h2>
        <p className="muted">{subtitle}</p>
      </div>
      <button type="button" className="button button-primary" onClick={onCreate}>
        {createIcon} {createLabel}
      </button>
    </div>
  );
}

export function SearchBox({ placeholder, value, onChange }: { placeholder: string; value: string; onChange(value: string): void }) {
  return (
    <label className="search">
      <Search size={16} aria-hidden />
      <input aria-label={placeholder} placeholder={placeholder} value={value} onChange={(event) => onChange(event.target.value)} />
    </label>
  );
}
