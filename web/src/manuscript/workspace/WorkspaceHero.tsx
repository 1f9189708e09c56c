import { Archive, ArchiveRestore, ArrowLeft, BookOpen, Download, Pencil, Sparkles, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { Link } from 'react-router';
import { ActionMenu, type ActionMenuEntry } from '../../ui/ActionMenu';
import { NovelCover } from '../NovelCover';
import type { Chapter } from '../chapters';
import type { WorkspaceNovel } from './workspaceData';

interface WorkspaceHeroProps {
  novel: WorkspaceNovel;
  chapters: readonly Chapter[];
  onBack(): void;
  onEdit(): void;
  onToggleArchived(): void;
  onExport(): void;
  onDelete(): void;
}

/** The sum of the chapters' counts; a chapter without one counts 0. */
export function totalWords(chapters: readonly Pick<Chapter, 'word_count'>[]): number {
  return chapters.reduce((sum, chapter) => sum + (Number(chapter.word_count) || 0), 0);
}

export function WorkspaceHero({ novel, chapters, onBack, onEdit, onToggleArchived, onExport, onDelete }: WorkspaceHeroProps) {
  const [menuOpen, setMenuOpen] = useState(false);
  const archived = novel.status === 'archived';
  const entries: ActionMenuEntry[] = [
    {
      icon: archived ? ArchiveRestore : Archive,
      label: archived ? 'Desarchivar Novela' : 'Archivar Novela',
      detail: 'Mover a la sección de archivados',
      run: onToggleArchived,
    },
    { icon: Download, label: 'Exportar Obra', detail: 'Crea un archivo profesional (PDF, Word, EPUB)', run: onExport },
    { icon: Trash2, label: 'Eliminar Todo', detail: 'Esta acción es irreversible', danger: true, run: onDelete },
  ];

  return (
    <>
      <div className="workspace-bar">
        <button type="button" className="link-button workspace-back" onClick={onBack}>
          <ArrowLeft size={16} aria-hidden /> VOLVER
        </button>
        <div className="workspace-bar-actions">
          <Link className="button button-ghost button-small" to={`/novela?id=${novel.id}`}>
            <BookOpen size={15} aria-hidden /> Vista General
          </Link>
          <button type="button" className="button button-ghost button-small" onClick={onEdit}>
            <Pencil size={15} aria-hidden /> Editar Novela
          </button>
          <ActionMenu
            label="Opciones de la novela"
            entries={entries}
            open={menuOpen}
            onOpenChange={setMenuOpen}
            areaClassName="workspace-menu"
            listClassName="workspace-menu-list"
            entryIconSize={16}
          />
        </div>
      </div>
      <section className="workspace-hero glass" data-testid="workspace-hero">
        <div className="workspace-hero-backdrop" aria-hidden>
          <NovelCover image={novel.image} title={novel.title} />
        </div>
        <div className="workspace-hero-content">
          <div className="workspace-hero-cover">
            <NovelCover image={novel.image} title={novel.title} />
          </div>
          <div className="workspace-hero-text">
            <div className="chip-row">
              {novel.saga ? (
                <span className="badge badge-saga">
                  <Sparkles size={12} aria-hidden /> Saga: {novel.saga}
                </span>
              ) : null}
              {archived ? (
                <span className="badge">
                  <Archive size={12} aria-hidden /> Archivada
                </span>
              ) : null}
            </div>
            <h1 className="workspace-title">{novel.title}</h1>
            <div className="chip-row">
              {novel.categories.map((category) => (
                <span key={category} className="badge badge-brand">
                  {category}
                </span>
              ))}
            </div>
          </div>
          <div className="workspace-figures">
            <div>
              <strong data-testid="total-words">{totalWords(chapters).toLocaleString()}</strong>
              <span>Palabras Totales</span>
            </div>
            <div>
              <strong data-testid="chapter-count">{chapters.length}</strong>
              <span>Capítulos</span>
            </div>
          </div>
        </div>
      </section>
    </>
  );
}
