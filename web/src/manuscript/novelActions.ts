import { useModals } from '../ui/services/ModalProvider';
import { deleteNovel, setNovelStatus, type NovelId } from './novels';

export interface NovelSummary {
  id: NovelId;
  title: string;
  status: string | null;
}

/** What deleting takes with it, in the words of the screen that offers it. */
export const DELETE_WARNINGS = {
  library: 'borrará todos los capítulos asociados.',
  dashboard: 'borrará todos los capítulos y personajes asociados.',
} as const;

export function isArchived(novel: Pick<NovelSummary, 'status'>): boolean {
  return novel.status === 'archived';
}

/**
 * Archive, unarchive and delete, each behind its confirmation. `onChanged`
 * reloads the screen after a change; a failed statement leaves the screen as
 * it was and tells the writer.
 */
export function useNovelActions(onChanged: () => void, deleteWarning: string) {
  const { openConfirmation, showToast } = useModals();

  const toggleArchived = (novel: NovelSummary) => {
    const archived = isArchived(novel);
    openConfirmation({
      type: 'info',
      title: archived ? 'Desarchivar Obra' : 'Archivar Obra',
      message: archived
        ? `¿Deseas devolver "${novel.title}" a tu biblioteca activa?`
        : `¿Estás seguro de querer archivar "${novel.title}"? Podrás encontrarla en tu archivo más tarde.`,
      confirmText: archived ? 'Desarchivar' : 'Archivar',
      onConfirm: () => {
        setNovelStatus(novel.id, archived ? 'active' : 'archived').then(onChanged, (error: unknown) => {
          console.error('Error changing novel status:', error);
          showToast('No se pudo actualizar la obra.', 'error');
        });
      },
    });
  };

  const remove = (novel: NovelSummary) => {
    openConfirmation({
      type: 'danger',
      title: 'Eliminar Obra',
      message: `¿Estás SEGURO de querer eliminar "${novel.title}"? Esta acción es irreversible y ${deleteWarning}`,
      confirmText: 'Eliminar Permanentemente',
      onConfirm: () => {
        deleteNovel(novel.id).then(onChanged, (error: unknown) => {
          console.error('Error deleting novel:', error);
          showToast('No se pudo eliminar la obra.', 'error');
        });
      },
    });
  };

  return { toggleArchived, remove };
}
