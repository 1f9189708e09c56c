import { Archive, ArchiveRestore, Download, FileText, Kanban, LayoutGrid, List, PenLine, Plus, Trash2, Feather } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { ActionMenu, type ActionMenuEntry } from '../../ui/ActionMenu';
import { formatStoredDate } from '../dates';
import type { Id } from '../../store/mockStorage';
import { numberedChapterTitle, type Chapter } from '../chapters';

export type ChapterView = 'cuadricula' | 'lista' | 'tablero';
export type ChapterExportFormat = 'pdf' | 'word';

const VIEWS: ReadonlyArray<{ view: ChapterView; label: string; icon: typeof List }> = [
  { view: 'lista', label: 'Vista de Lista', icon: List },
  { view: 'cuadricula', label: 'Vista de Cuadrícula', icon: LayoutGrid },
  { view: 'tablero', label: 'Tablero de Trama', icon: Kanban },
];

/** The card's status badge: drafts and archived chapters say so; published ones need no badge. */
export function statusBadge(status: string | null): string | null {
  if (status === 'draft') return 'Borrador';
  if (status === 'archived') return 'Archivado';
  return null;
}

interface ChapterActions {
  onOpen(chapter: Chapter): void;
  onToggleArchived(chapter: Chapter): void;
  onExport(chapter: Chapter, format: ChapterExportFormat): void;
  onDelete(chapter: Chapter): void;
}

interface ChaptersTabProps extends ChapterActions {
  chapters: readonly Chapter[];
  view: ChapterView;
  onViewChange(view: ChapterView): void;
  onCreate(title: string): void;
  onExportNovel(): void;
  /** What the "Tablero de Trama" view shows. */
  board: ReactNode;
}

function ChapterMenu({ chapter, open, onOpenChange, actions }: { chapter: Chapter; open: boolean; onOpenChange(open: boolean): void; actions: ChapterActions }) {
  const archived = chapter.status === 'archived';
  const entries: ActionMenuEntry[] = [
    {
      icon: archived ? ArchiveRestore : Archive,
      label: archived ? 'Desarchivar' : 'Archivar',
      run: () => actions.onToggleArchived(chapter),
    },
    { icon: FileText, label: 'Exportar PDF', run: () => actions.onExport(chapter, 'pdf') },
    { icon: Download, label: 'Exportar Word', run: () => actions.onExport(chapter, 'word') },
    { icon: Trash2, label: 'Eliminar', danger: true, run: () => actions.onDelete(chapter) },
  ];
  return (
    <ActionMenu
      label={`Opciones de ${chapter.title ?? 'capítulo'}`}
      entries={entries}
      open={open}
      onOpenChange={onOpenChange}
      buttonIconSize={16}
    />
  );
}

function ChapterCard({ chapter, menuOpen, onMenuOpenChange, actions }: { chapter: Chapter; menuOpen: boolean; onMenuOpenChange(open: boolean): void; actions: ChapterActions }) {
  const badge = statusBadge(chapter.status);
  return (
    <article className="chapter-card glass" data-testid="chapter-card" onClick={() => actions.onOpen(chapter)}>
      <span className="chapter-index">{chapter.order_index}</span>
      <div className="chapter-card-body">
        <div className="chapter-card-head">
          <h3 className="card-title">{chapter.title}</h3>
          {badge ? <span className={`chapter-status chapter-status-${chapter.status}`}>{badge}</span> : null}
        </div>
        <div className="chapter-card-meta muted small">
          <span data-testid="chapter-words">{(chapter.word_count ?? 0).toLocaleString()} palabras</span>
          <span>{chapter.updated_at ? formatStoredDate(chapter.updated_at) : 'Pendiente'}</span>
        </div>
      </div>
      <div className="chapter-card-actions">
        <ChapterMenu chapter={chapter} open={menuOpen} onOpenChange={onMenuOpenChange} actions={actions} />
        <button
          type="button"
          className="button button-primary button-small"
          onClick={(event) => {
            event.stopPropagation();
            actions.onOpen(chapter);
          }}
        >
          <PenLine size={14} aria-hidden /> Escribir
        </button>
      </div>
    </article>
  );
}

export function ChaptersTab(props: ChaptersTabProps) {
  const { chapters, view, onViewChange, onCreate, onExportNovel, board } = props;
  const [openMenu, setOpenMenu] = useState<Id | null>(null);

  return (
    <section className="chapters-tab" data-testid="chapters-tab">
      <div className="section-head">
        <h2 className="section-title">Lista de Capítulos</h2>
        <div className="chapters-actions">
          <div className="view-switch" role="group" aria-label="Vista de capítulos">
            {VIEWS.map(({ view: option, label, icon: Icon }) => (
              <button
                key={option}
                type="button"
                title={label}
                aria-label={label}
                aria-pressed={view === option}
                className={view === option ? 'is-active' : ''}
                onClick={() => onViewChange(option)}
              >
                <Icon size={17} />
              </button>
            ))}
          </div>
          <button type="button" className="button button-ghost" title="Configurar y Exportar Obra" onClick={onExportNovel}>
            <Download size={16} aria-hidden /> Exportar
          </button>
          <button type="button" className="button button-primary" onClick={() => onCreate(numberedChapterTitle(chapters.length))}>
            <Plus size={16} aria-hidden /> Nuevo Capítulo
          </button>
        </div>
      </div>

      {view === 'tablero' ? (
        board
      ) : chapters.length === 0 ? (
        <div className="chapters-empty glass">
          <Feather size={32} aria-hidden />
          <h3>El papel espera tus palabras</h3>
          <p className="muted">No has creado ningún capítulo aún. Comienza tu historia creando el primer capítulo.</p>
          <button type="button" className="button button-primary" onClick={() => onCreate('Prólogo')}>
            Escribir Prólogo
          </button>
        </div>
      ) : (
        <div className={view === 'lista' ? 'chapter-list' : 'chapter-grid'}>
          {chapters.map((chapter) => (
            <ChapterCard
              key={chapter.id}
              chapter={chapter}
              menuOpen={openMenu === chapter.id}
              onMenuOpenChange={(open) => setOpenMenu(open ? chapter.id : null)}
              actions={props}
            />
          ))}
        </div>
      )}
    </section>
  );
}
