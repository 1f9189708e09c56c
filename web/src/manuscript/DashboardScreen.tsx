import {
  ArrowRight,
  BookOpen,
  Flame,
  Layers,
  Lightbulb,
  Loader2,
  MapPin,
  Pencil,
  Plus,
  Sparkles,
  User,
  UserPlus,
  Users,
  type LucideIcon,
} from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { Link, useNavigate } from 'react-router';
import { dayKey } from './goals/streak';
import { LocalImage } from '../images/useLocalImage';
import { setDailyGoal } from './goals/writingActivity';
import { DialogFrame, DialogHeading } from '../ui/dialogs/DialogFrame';
import { PageLayout } from '../ui/layout/PageLayout';
import { useModals } from '../ui/services/ModalProvider';
import { categoryBadge, loadDashboard, todayWordsCaption, type DashboardData, type RecentCharacter } from './dashboardData';
import { NovelCover } from './NovelCover';
import { NovelMenu, useOpenMenu } from './NovelMenu';
import { DELETE_WARNINGS, useNovelActions } from './novelActions';
import type { NovelRow } from './novels';
import { progressPercent } from './progress';
import { chooseSuggestion, type Suggestion } from './suggestion';
import './manuscript.css';

interface DashboardState {
  data: DashboardData;
  suggestion: Suggestion | null;
}

async function loadState(): Promise<DashboardState> {
  const data = await loadDashboard();
  const [newest] = data.recentNovels;
  const suggestion = newest
    ? chooseSuggestion({
        novelId: newest.id,
        characterNames: data.recentCharacters.map((character) => character.name),
        placeNames: data.randomPlaceNames,
      })
    : null;
  return { data, suggestion };
}

export const DASHBOARD_SHOWN_MARK = 'quillmere:dashboard-shown';

const editorLink = (id: NovelRow['id']) => `/novelas/editor?id=${id}`;

export function DashboardScreen() {
  const [state, setState] = useState<DashboardState | null>(null);
  const [suggestionOpen, setSuggestionOpen] = useState(false);
  const { openCreateNovelModal, openDailyGoalModal, showToast } = useModals();

  const reload = useCallback(() => {
    loadState().then(setState, (error: unknown) => console.error('Error loading dashboard:', error));
  }, []);
  useEffect(reload, [reload]);

  const loaded = state !== null;
  useEffect(() => {
    // A user-timing mark, so the time from start to the first figures can be measured.
    if (loaded) performance.mark(DASHBOARD_SHOWN_MARK);
  }, [loaded]);

  const novelActions = useNovelActions(reload, DELETE_WARNINGS.dashboard);
  const menuProps = useOpenMenu();

  if (!state) {
    return (
      <PageLayout>
        <div className="loading-state" role="status">
          <Loader2 className="spin" size={32} aria-hidden />
          <span>Iniciando Vorn...</span>
        </div>
      </PageLayout>
    );
  }

  const { data, suggestion } = state;
  const { profile, progress } = data;

  const editGoal = () =>
    openDailyGoalModal(progress.goal, (goal) => {
      setDailyGoal(goal).then(
        () => setState((current) => current && { ...current, data: { ...current.data, progress: { ...current.data.progress, goal } } }),
        (error: unknown) => {
          console.error('Error saving daily goal:', error);
          showToast('No se pudo guardar la meta diaria.', 'error');
        },
      );
    });

  return (
    <PageLayout>
      <div className="dashboard" data-testid="dashboard">
        <section className="dashboard-hero glass">
          <div className="hero-greeting">
            <div className="hero-title-row">
              <h1 className="screen-title">Bienvenido, {profile.name || 'Escritor'}</h1>
              {profile.streak > 0 ? <StreakBadge streak={profile.streak} lit={profile.last_write_date === dayKey()} /> : null}
            </div>
            <p className="muted">Tu universo está esperando por ti.</p>
          </div>
          <div className="daily-progress">
            <div className="daily-progress-head">
              <span className="eyebrow">Progreso Diario</span>
              <button type="button" className="icon-button" aria-label="Editar meta diaria" onClick={editGoal}>
                <Pencil size={14} />
              </button>
            </div>
            <p className="daily-progress-figures" data-testid="daily-progress">
              <strong>{progress.words}</strong> / {progress.goal} palabras
            </p>
            <div className="progress-track">
              <div className="progress-fill" style={{ width: `${progressPercent(progress.words, progress.goal)}%` }} />
            </div>
          </div>
          <button type="button" className="button button-primary hero-action" onClick={() => openCreateNovelModal()}>
            <Plus size={16} aria-hidden /> Nueva Obra
          </button>
        </section>

        <section className="stat-grid">
          <StatCard Icon={Layers} title="Palabras Totales" value={data.totalWords.toLocaleString()} caption={todayWordsCaption(progress.words)} />
          <StatCard Icon={Users} title="Personajes" value={String(data.characterCount)} caption="Vivos y activos" />
          <StatCard Icon={MapPin} title="Ubicaciones" value={String(data.placeCount)} caption="Explorando tu universo" />
          <StatCard
            Icon={BookOpen}
            title="Capítulos"
            value={String(data.totalWords > 0 ? data.chapterCount : 0)}
            caption="En progreso"
          />
        </section>

        <section className="dashboard-section">
          <div className="section-head">
            <h2 className="section-title">Mis Novelas</h2>
            <Link to="/novelas" className="link-button">
              Ver todas <ArrowRight size={14} aria-hidden />
            </Link>
          </div>
          <div className="recent-novels">
            {data.recentNovels.map((novel) => (
              <RecentNovelCard
                key={novel.id}
                novel={novel}
                menu={menuProps(novel.id)}
                onToggleArchived={() => novelActions.toggleArchived(novel)}
                onDelete={() => novelActions.remove(novel)}
              />
            ))}
            <button type="button" className="new-tile" onClick={() => openCreateNovelModal()}>
              <Plus size={26} aria-hidden />
              <span>Nueva Novela</span>
            </button>
          </div>
        </section>

        <section className="dashboard-section">
          <div className="section-head">
            <h2 className="section-title">Personajes Recientes</h2>
          </div>
          <div className="recent-characters">
            {data.recentCharacters.map((character) => (
              <CharacterCard key={character.id} character={character} />
            ))}
            {data.recentCharacters.length < 4 ? (
              <Link to="/personajes" className="new-tile new-tile-small">
                <UserPlus size={22} aria-hidden />
                <span>Añadir Personaje</span>
              </Link>
            ) : null}
          </div>
        </section>

        {suggestion ? (
          <section className="suggestion-card glass">
            <span className="suggestion-icon">
              <Lightbulb size={22} aria-hidden />
            </span>
            <div className="suggestion-body">
              <h2 className="section-title">{suggestion.title}</h2>
              <p className="quote">“{suggestion.text}”</p>
            </div>
            <button type="button" className="button button-ghost" onClick={() => setSuggestionOpen(true)}>
              Ver detalles
            </button>
          </section>
        ) : null}
        {suggestion && suggestionOpen ? (
          <SuggestionDialog suggestion={suggestion} onClose={() => setSuggestionOpen(false)} />
        ) : null}
      </div>
    </PageLayout>
  );
}

function StreakBadge({ streak, lit }: { streak: number; lit: boolean }) {
  return (
    <span className={`streak-badge ${lit ? 'is-lit' : ''}`} data-testid="streak-badge" data-lit={lit}>
      <Flame size={15} aria-hidden fill={lit ? 'currentColor' : 'none'} />
      {streak} racha
    </span>
  );
}

function StatCard({ Icon, title, value, caption }: { Icon: LucideIcon; title: string; value: string; caption: string }) {
  return (
    <div className="stat-card glass">
      <div className="stat-head">
        <span>{title}</span>
        <Icon size={18} aria-hidden />
      </div>
      <strong className="stat-value">{value}</strong>
      {caption ? <span className="stat-caption">{caption}</span> : null}
    </div>
  );
}

interface RecentNovelCardProps {
  novel: NovelRow;
  menu: { open: boolean; onOpenChange(open: boolean): void };
  onToggleArchived(): void;
  onDelete(): void;
}

function RecentNovelCard({ novel, menu, onToggleArchived, onDelete }: RecentNovelCardProps) {
  const navigate = useNavigate();
  const active = novel.status === 'active';
  const badge = categoryBadge(novel.categories);
  return (
    <article className="recent-novel glass" onClick={() => navigate(editorLink(novel.id))} data-testid="recent-novel">
      <div className="recent-novel-cover">
        <NovelCover image={novel.image} title={novel.title} />
        <div className="recent-novel-badges">
          <span className="badge">{badge}</span>
          {active ? <span className="badge badge-brand">En curso</span> : null}
        </div>
        <NovelMenu novel={novel} {...menu} onToggleArchived={onToggleArchived} onDelete={onDelete} />
      </div>
      <div className="recent-novel-body">
        <div>
          <h3 className="card-title">{novel.title}</h3>
          <span className="muted small">{active ? 'Activo' : 'Archivado'}</span>
        </div>
        <button
          type="button"
          className="round-button"
          aria-label={`Nuevo capítulo en ${novel.title}`}
          onClick={(event) => {
            event.stopPropagation();
            navigate(`${editorLink(novel.id)}&newChapter=true`);
          }}
        >
          <Plus size={16} />
        </button>
      </div>
    </article>
  );
}

function CharacterCard({ character }: { character: RecentCharacter }) {
  return (
    <div className="character-card glass">
      <div className="character-portrait">
        {character.image ? <LocalImage src={character.image} alt={character.name} /> : <User size={24} aria-hidden />}
      </div>
      <div className="character-names">
        <strong>{character.name}</strong>
        <span className="muted small">{character.novel_title || 'Sin historia'}</span>
      </div>
    </div>
  );
}

function SuggestionDialog({ suggestion, onClose }: { suggestion: Suggestion; onClose(): void }) {
  const navigate = useNavigate();
  return (
    <DialogFrame onClose={onClose} className="dialog-small" testId="suggestion-dialog">
      {(titleId) => (
        <>
          <DialogHeading
            icon={<Sparkles size={22} aria-hidden />}
            iconTone="tone-brand"
            titleId={titleId}
            title={suggestion.title}
            subtitle="Sugerencia de Vorn"
          />
          <p className="quote">“{suggestion.text}”</p>
          <p className="dialog-message">{suggestion.details}</p>
          <div className="dialog-actions">
            <button type="button" className="button button-ghost" onClick={onClose}>
              Ignorar
            </button>
            <button
              type="button"
              className="button button-primary"
              onClick={() => {
                onClose();
                navigate(suggestion.link);
              }}
            >
              {suggestion.actionLabel} <ArrowRight size={16} aria-hidden />
            </button>
          </div>
        </>
      )}
    </DialogFrame>
  );
}
