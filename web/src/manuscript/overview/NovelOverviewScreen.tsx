import { ArrowLeft, Feather, Loader2, MoreHorizontal, Pencil, Plus, Sparkles, StickyNote } from 'lucide-react';
import { useEffect, useState } from 'react';
import { Link, useNavigate, useSearchParams } from 'react-router';
import { CastPanel } from '../../characters/CastPanel';
import { PageLayout } from '../../ui/layout/PageLayout';
import type { Chapter } from '../chapters';
import { formatStoredDate } from '../dates';
import { NovelCover } from '../NovelCover';
import { loadOverview, type Overview } from './overviewData';
import '../manuscript.css';
import '../workspace/workspace.css';
import './overview.css';

type OverviewTab = 'capitulos' | 'personajes' | 'notas';

const TABS: readonly { tab: OverviewTab; label: string }[] = [
  { tab: 'capitulos', label: 'Capítulos' },
  { tab: 'personajes', label: 'Personajes' },
  { tab: 'notas', label: 'Notas' },
];

const workspaceLink = (novelId: Overview['novel']['id']) => `/novelas/editor?id=${novelId}`;

function ChapterRows({ novelId, chapters }: { novelId: Overview['novel']['id']; chapters: readonly Chapter[] }) {
  return (
    <ul className="overview-chapters" data-testid="overview-chapters">
      {chapters.map((chapter, index) => (
        <li key={String(chapter.id)}>
          <Link className="overview-chapter glass" to={`${workspaceLink(novelId)}&chapter=${chapter.id}`} data-testid="overview-chapter">
            <span className="overview-chapter-index">{index + 1}</span>
            <strong className="overview-chapter-title">{chapter.title || 'Sin título'}</strong>
            <span className="muted small">{(Number(chapter.word_count) || 0).toLocaleString()} palabras</span>
            <span className="muted small">{formatStoredDate(chapter.updated_at ?? chapter.created_at)}</span>
          </Link>
        </li>
      ))}
    </ul>
  );
}

function ChaptersPanel({ overview }: { overview: Overview }) {
  const navigate = useNavigate();
  const newChapter = () => navigate(`${workspaceLink(overview.novel.id)}&newChapter=true`);
  return (
    <section className="chapters-tab">
      <div className="section-head">
        <h2 className="section-title">Lista de Capítulos</h2>
        <button type="button" className="button button-primary" onClick={newChapter}>
          <Plus size={16} aria-hidden /> Nuevo Capítulo
        </button>
      </div>
      {overview.chapters.length === 0 ? (
        <div className="chapters-empty glass">
          <Feather size={32} aria-hidden />
          <h3>El papel espera tus palabras</h3>
          <p className="muted">No has creado ningún capítulo aún. Comienza tu historia creando el primer capítulo.</p>
          <button type="button" className="button button-primary" onClick={newChapter}>
            Escribir Prólogo
          </button>
        </div>
      ) : (
        <ChapterRows novelId={overview.novel.id} chapters={overview.chapters} />
      )}
    </section>
  );
}

function SupportPanel({ label }: { label: string }) {
  return (
    <section className="overview-support glass">
      <StickyNote size={32} aria-hidden />
      <h2 className="section-title">Apartado de {label}</h2>
      <p className="muted">
        Aquí podrás gestionar todo el material de apoyo para tu novela. Crea fichas detalladas de {label.toLowerCase()} para mantener la coherencia de tu
        universo.
      </p>
      <button type="button" className="button button-ghost">
        Comenzar a organizar
      </button>
    </section>
  );
}

function OverviewHeader({ overview }: { overview: Overview }) {
  const { novel } = overview;
  return (
    <section className="workspace-hero glass" data-testid="overview-hero">
      <div className="workspace-hero-backdrop overview-backdrop" aria-hidden>
        <NovelCover image={novel.image} title={novel.title} />
      </div>
      <div className="workspace-hero-content">
        <div className="workspace-hero-cover">
          <NovelCover image={novel.image} title={novel.title} />
        </div>
        <div className="workspace-hero-text">
          {novel.saga ? (
            <div className="chip-row">
              <span className="badge badge-saga">
                <Sparkles size={12} aria-hidden /> Saga: {novel.saga}
              </span>
              <span className="badge">Sincronización Inteligente</span>
            </div>
          ) : null}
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
            <strong data-testid="overview-words">{overview.totalWords.toLocaleString()}</strong>
            <span>Palabras Totales</span>
          </div>
          <div>
            <strong data-testid="overview-chapter-count">{overview.chapterCount}</strong>
            <span>Capítulos</span>
          </div>
        </div>
      </div>
    </section>
  );
}

/** "/novela?id=…": one novel presented with its totals, its chapters and its cast. */
export function NovelOverviewScreen() {
  const [params] = useSearchParams();
  const idParam = params.get('id');
  const navigate = useNavigate();
  const [overview, setOverview] = useState<Overview | null>(null);
  const [loadedFor, setLoadedFor] = useState<string | null | undefined>(undefined);
  const [tab, setTab] = useState<OverviewTab>('capitulos');

  useEffect(() => {
    let current = true;
    loadOverview(idParam).then(
      (loaded) => {
        if (!current) return;
        setOverview(loaded);
        setLoadedFor(idParam);
      },
      (error: unknown) => {
        console.error('Error loading novel:', error);
        if (current) setLoadedFor(idParam);
      },
    );
    return () => {
      current = false;
    };
  }, [idParam]);

  if (loadedFor !== idParam) {
    return (
      <PageLayout>
        <div className="loading-state" data-testid="overview-loading">
          <Loader2 size={28} className="spin" aria-label="Cargando" />
        </div>
      </PageLayout>
    );
  }

  if (!overview) {
    return (
      <PageLayout>
        <div className="workspace-missing glass" data-testid="overview-missing">
          <h1 className="screen-title">Novela no encontrada</h1>
          <Link className="link-button" to="/novelas">
            VOLVER
          </Link>
        </div>
      </PageLayout>
    );
  }

  const { novel } = overview;
  return (
    <PageLayout>
      <div className="workspace" data-testid="overview">
        <div className="workspace-bar">
          <Link className="link-button workspace-back" to="/novelas">
            <ArrowLeft size={16} aria-hidden /> VOLVER
          </Link>
          <div className="workspace-bar-actions">
            {/* Editing and the novel's actions live in the workspace. */}
            <button type="button" className="icon-button" aria-label="Editar Novela" onClick={() => navigate(workspaceLink(novel.id))}>
              <Pencil size={16} />
            </button>
            <button type="button" className="icon-button" aria-label="Más opciones" onClick={() => navigate(workspaceLink(novel.id))}>
              <MoreHorizontal size={16} />
            </button>
          </div>
        </div>
        <OverviewHeader overview={overview} />
        <div className="workspace-tabs" role="tablist">
          {TABS.map(({ tab: option, label }) => (
            <button
              key={option}
              type="button"
              role="tab"
              aria-selected={tab === option}
              className={tab === option ? 'is-active' : ''}
              onClick={() => setTab(option)}
            >
              {label}
            </button>
          ))}
        </div>
        {tab === 'capitulos' ? <ChaptersPanel overview={overview} /> : null}
        {tab === 'personajes' ? <CastPanel novelId={novel.id} activeNovelIds={overview.activeNovelIds} allNovels={overview.allNovels} /> : null}
        {tab === 'notas' ? <SupportPanel label="Notas" /> : null}
      </div>
    </PageLayout>
  );
}
