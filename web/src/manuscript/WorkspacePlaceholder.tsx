import { Hammer, Pencil } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { useSearchParams } from 'react-router';
import { PageLayout } from '../ui/layout/PageLayout';
import { useModals } from '../ui/services/ModalProvider';
import { NovelCover } from './NovelCover';
import { NovelDialog } from './NovelDialog';
import { getNovel, updateNovel, type LibraryNovel, type NovelInput } from './novels';

/**
 * Stands in for the novel workspace until it is built: names the novel and
 * offers the novel dialog in edit mode, the workspace's way to change it.
 */
export function WorkspacePlaceholder() {
  const [params] = useSearchParams();
  const id = params.get('id');
  const [novel, setNovel] = useState<LibraryNovel | null>(null);
  const [editing, setEditing] = useState(false);
  const { showToast } = useModals();

  const reload = useCallback(() => {
    if (!id) return;
    getNovel(id).then(setNovel, (error: unknown) => console.error('Error loading novel:', error));
  }, [id]);
  useEffect(reload, [reload]);

  const save = async (input: NovelInput) => {
    if (!novel) return;
    try {
      await updateNovel(novel.id, input);
    } catch (error) {
      console.error('Error updating novel:', error);
      showToast('No se pudo guardar la novela.', 'error');
      throw error;
    }
    reload();
  };

  return (
    <PageLayout>
      <section className="placeholder glass" data-testid="workspace">
        <Hammer size={28} aria-hidden className="placeholder-icon" />
        {novel ? (
          <div className="workspace-novel">
            <NovelCover className="table-thumb" image={novel.image} title={novel.title} />
            <div>
              <h1 className="screen-title">{novel.title}</h1>
              <p className="muted">{novel.description || 'Sin descripción.'}</p>
            </div>
          </div>
        ) : (
          <h1 className="screen-title">Editor de la novela</h1>
        )}
        <p className="muted">El editor de capítulos todavía está en construcción.</p>
        {novel ? (
          <button type="button" className="button button-ghost" onClick={() => setEditing(true)}>
            <Pencil size={16} aria-hidden /> Editar Novela
          </button>
        ) : null}
      </section>
      {novel && editing ? <NovelDialog novel={novel} onSave={save} onClose={() => setEditing(false)} /> : null}
    </PageLayout>
  );
}
