import { BookOpen, Filter, LayoutGrid, List, Plus, Search, Sparkles } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { useExportDialog } from '../export/ExportDialog';
import { PageLayout } from '../ui/layout/PageLayout';
import { useModals } from '../ui/services/ModalProvider';
import { NovelCover } from './NovelCover';
import { NovelMenu, useOpenMenu } from './NovelMenu';
import { DELETE_WARNINGS, useNovelActions } from './novelActions';
import { formatStoredDate } from './dates';
import { listLibrary, type LibraryNovel } from './novels';
import './manuscript.css';

type ViewMode = 'grid' | 'list';

const editorLink = (novel: LibraryNovel) => `/novelas/editor?id=${novel.id}`;

interface NovelViewProps {
  novels: readonly LibraryNovel[];
  menuProps: ReturnType<typeof useOpenMenu>;
  actions: ReturnType<typeof useNovelActions>;
  onExport(novel: LibraryNovel): void;
}

export function LibraryScreen() {
  const [novels, setNovels] = useState<LibraryNovel[]>([]);
  const [view, setView] = useState<ViewMode>('grid');
  const { openCreateNovelModal } = useModals();
  const { openExport, exportDialog } = useExportDialog();
  // Each arrival at the library (also a repeated one after creating a novel) has its own key.
  const { key: arrival } = useLocation();

  const reload = useCallback(() => {
    listLibrary().then(setNovels, (error: unknown) => console.error('Error loading novels:', error));
  }, []);
  useEffect(reload, [reload, arrival]);

  const actions = useNovelActions(reload, DELETE_WARNINGS.library);
  const menuProps = useOpenMenu();
  // Creating ends with a new arrival at the library, which reloads the list.
  const create = () => openCreateNovelModal();
  const viewProps: NovelViewProps = { novels, menuProps, actions, onExport: openExport };

  return (
    <PageLayout>
      <div className="library" data-testid="library">
        <div className="screen-head">
          <div>
            <h1 className="screen-title">Mis Novelas</h1>
            <p className="muted">Gestiona y organiza todos tus universos literarios.</p>
          </div>
          <button type="button" className="button button-primary" onClick={create}>
            <Plus size={16} aria-hidden /> Nueva Novela
          </button>
        </div>

        <div className="toolbar glass">
          <label className="search">
            <Search size={16} aria-hidden />
            {/* Filtering is not offered yet: the list is always shown whole. */}
            <input type="search" placeholder="Filtrar novelas..." aria-label="Filtrar novelas" />
          </label>
          <button type="button" className="icon-button" aria-label="Filtros">
            <Filter size={18} />
          </button>
          <div className="view-switch" role="group" aria-label="Vista">
            <button type="button" className={view === 'grid' ? 'is-active' : ''} aria-pressed={view === 'grid'} aria-label="Cuadrícula" onClick={() => setView('grid')}>
              <LayoutGrid size={18} />
            </button>
            <button type="button" className={view === 'list' ? 'is-active' : ''} aria-pressed={view === 'list'} aria-label="Lista" onClick={() => setView('list')}>
              <List size={18} />
            </button>
          </div>
        </div>

        {view === 'grid' ? <NovelGrid {...viewProps} onCreate={create} /> : <NovelTable {...viewProps} />}
      </div>
      {exportDialog}
    </PageLayout>
  );
}

function NovelGrid({ novels, menuProps, actions, onExport, onCreate }: NovelViewProps & { onCreate(): void }) {
  const navigate = useNavigate();
  return (
    <div className="novel-grid">
      {novels.map((novel) => (
        <article key={novel.id} className="novel-card glass" data-testid="novel-card" onClick={() => navigate(editorLink(novel))}>
          <div className="novel-card-cover">
            <NovelCover image={novel.image} title={novel.title} />
            <div className="novel-card-badges">
              {novel.saga ? (
                <span className="badge badge-saga">
                  <Sparkles size={12} aria-hidden /> {novel.saga}
                </span>
              ) : null}
              {novel.categories.map((category) => (
                <span key={category} className="badge">
                  {category}
                </span>
              ))}
            </div>
            <NovelMenu
              novel={novel}
              {...menuProps(novel.id)}
              onExport={() => onExport(novel)}
              onToggleArchived={() => actions.toggleArchived(novel)}
              onDelete={() => actions.remove(novel)}
            />
          </div>
          <div className="novel-card-body">
            <h3 className="card-title">{novel.title}</h3>
            <p className="novel-description">{novel.description || 'Sin descripción.'}</p>
            <div className="novel-card-foot">
              <span className="novel-figures" data-testid="novel-figures">
                <span>{novel.chapter_count} Cap.</span>
                <span>{novel.total_word_count.toLocaleString()} palabras</span>
              </span>
              <span className="muted small">{formatStoredDate(novel.created_at)}</span>
              <button
                type="button"
                className="round-button"
                aria-label={`Nuevo capítulo en ${novel.title}`}
                onClick={(event) => {
                  event.stopPropagation();
                  navigate(`${editorLink(novel)}&newChapter=true`);
                }}
              >
                <Plus size={16} />
              </button>
            </div>
          </div>
        </article>
      ))}
      <button type="button" className="new-tile novel-new-tile" onClick={onCreate}>
        <span className="new-tile-icon">
          <BookOpen size={26} aria-hidden />
        </span>
        <strong>Empezar nueva obra</strong>
        <span className="muted small">Crea un nuevo universo desde cero.</span>
      </button>
    </div>
  );
}

function NovelTable({ novels, menuProps, actions, onExport }: NovelViewProps) {
  const navigate = useNavigate();
  return (
    <div className="novel-table-wrap glass">
      <table className="novel-table">
        <thead>
          <tr>
            <th>Novela</th>
            <th>Género</th>
            <th>Progreso</th>
            <th>Último Cambio</th>
            <th aria-label="Opciones" />
          </tr>
        </thead>
        <tbody>
          {novels.map((novel) => (
            <tr key={novel.id} data-testid="novel-row" onClick={() => navigate(editorLink(novel))}>
              <td>
                <div className="table-novel">
                  <NovelCover className="table-thumb" image={novel.image} title={novel.title} />
                  <div>
                    <strong>{novel.title}</strong>
                    {novel.saga ? <span className="muted small">{novel.saga}</span> : null}
                  </div>
                </div>
              </td>
              <td>
                <div className="chip-row">
                  {novel.categories.map((category) => (
                    <span key={category} className="badge">
                      {category}
                    </span>
                  ))}
                </div>
              </td>
              <td>
                <div className="table-progress">
                  <span className="small">
                    {novel.chapter_count} Capítulos · {novel.total_word_count.toLocaleString()} palabras
                  </span>
                  <div className="progress-track">
                    <div className="progress-fill" style={{ width: novel.chapter_count > 0 ? '100%' : '0%' }} />
                  </div>
                </div>
              </td>
              <td className="muted small">{formatStoredDate(novel.created_at)}</td>
              <td>
                <NovelMenu
                  novel={novel}
                  {...menuProps(novel.id)}
                  onExport={() => onExport(novel)}
                  onToggleArchived={() => actions.toggleArchived(novel)}
                  onDelete={() => actions.remove(novel)}
                />
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
