import type { Editor } from '@tiptap/core';
import { History, RotateCcw, Save, Trash2 } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { useModals } from '../../ui/services/ModalProvider';
import { formatStoredDate } from '../dates';
import type { Id } from '../../store/mockStorage';
import { PanelFrame } from './PanelFrame';
import { createSnapshot, deleteSnapshot, loadSnapshots, snapshotNote, type Snapshot } from '../snapshots';

/**
 * " Historial": named copies of the chapter's text. Restoring replaces the
 * editor's document, which the text save then stores like any change.
 */
export function VersionHistoryPanel({ chapterId, editor, onClose }: { chapterId: Id; editor: Editor | null; onClose(): void }) {
  const { openPrompt, openConfirmation } = useModals();
  const [snapshots, setSnapshots] = useState<Snapshot[]>([]);
  const [saving, setSaving] = useState(false);

  const reload = useCallback(
    () => loadSnapshots(chapterId).then(setSnapshots, (error: unknown) => console.error('Error loading snapshots:', error)),
    [chapterId],
  );
  useEffect(() => {
    void reload();
  }, [reload]);

  const create = () =>
    openPrompt({
      title: 'Nueva Versión',
      description: 'Guarda el estado actual del capítulo para poder restaurarlo después.',
      placeholder: 'Nombre para esta versión (opcional)...',
      confirmText: 'Guardar Versión',
      cancelText: 'Cancelar',
      onConfirm: async (name) => {
        setSaving(true);
        try {
          // What is on screen, including a change whose save is still pending.
          await createSnapshot(chapterId, editor?.getHTML() ?? '', snapshotNote(name));
          setSaving(false);
          await reload();
        } catch (error) {
          // The button stays off until the editor is opened again.
          console.error('Error creating snapshot:', error);
        }
      },
    });

  const restore = (snapshot: Snapshot) =>
    openConfirmation({
      type: 'warning',
      title: 'Restaurar Versión',
      message:
        '¿Estás seguro? Se reemplazará todo el contenido actual del editor con esta versión guardada. Los cambios no guardados se perderán.',
      confirmText: 'Restaurar',
      onConfirm: () => {
        editor?.commands.setContent(snapshot.content ?? '');
      },
    });

  const remove = (snapshot: Snapshot) =>
    openConfirmation({
      type: 'danger',
      title: 'Eliminar Versión',
      message: '¿Estás seguro de que deseas eliminar esta versión del historial? Esta acción no se puede deshacer.',
      confirmText: 'Eliminar',
      onConfirm: () => {
        deleteSnapshot(snapshot.id).then(reload, (error: unknown) => console.error('Error deleting snapshot:', error));
      },
    });

  return (
    <PanelFrame
      title={
        <>
          <History size={15} aria-hidden /> Historial
        </>
      }
      onClose={onClose}
      testId="history-panel"
    >
      <button type="button" className="button button-primary button-small panel-wide-button" disabled={saving} onClick={create}>
        <Save size={14} aria-hidden /> Crear Respaldo
      </button>
      {snapshots.length === 0 ? (
        <p className="muted small panel-empty">No hay versiones.</p>
      ) : (
        <ul className="snapshot-list">
          {snapshots.map((snapshot) => (
            <li key={snapshot.id} className="snapshot" data-testid="snapshot">
              <span className="snapshot-date">{formatStoredDate(snapshot.created_at)}</span>
              <span className="snapshot-note">{snapshot.note || 'Versión'}</span>
              <span className="snapshot-actions">
                <button type="button" className="icon-button" aria-label="Restaurar versión" onClick={() => restore(snapshot)}>
                  <RotateCcw size={14} />
                </button>
                <button type="button" className="icon-button" aria-label="Eliminar versión" onClick={() => remove(snapshot)}>
                  <Trash2 size={14} />
                </button>
              </span>
            </li>
          ))}
        </ul>
      )}
    </PanelFrame>
  );
}
