import { useNavigate } from 'react-router';
import { useModals, type CreateNovelDialogProps } from '../ui/services/ModalProvider';
import { NovelDialog } from './NovelDialog';
import { createNovel, type NovelInput } from './novels';

/** The novel dialog in creation mode, as `openCreateNovelModal` shows it: stores the novel, then opens the library. */
export function CreateNovelDialog({ onCreated, onClose }: CreateNovelDialogProps) {
  const navigate = useNavigate();
  const { showToast } = useModals();

  const save = async (input: NovelInput) => {
    try {
      await createNovel(input);
    } catch (error) {
      console.error('Error creating novel:', error);
      showToast('No se pudo crear la novela.', 'error');
      throw error;
    }
    onCreated?.();
    // A new history entry, so the library loads again even when it is already shown.
    navigate('/novelas');
  };

  return <NovelDialog onSave={save} onClose={onClose} />;
}
