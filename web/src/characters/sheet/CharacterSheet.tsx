import {
  Activity,
  ArrowLeft,
  Backpack,
  Brain,
  History,
  Images,
  LayoutDashboard,
  Network,
  PersonStanding,
  Save,
  ScrollText,
  Sparkles,
  type LucideIcon,
} from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { analyzeCharacter } from '../../ai/analyses';
import type { AnalysisResult } from '../../ai/replies';
import { LocalImage } from '../../images/useLocalImage';
import { useModals } from '../../ui/services/ModalProvider';
import { analysisData, withComplexity } from '../analysis';
import { loadAllNovels } from '../characterData';
import { profileCompleteness } from '../completeness';
import { DEFAULT_COLOR_KEY, openProfile, rowForSave } from '../profile';
import type { CharacterRow, NamedRow, NovelRow, Profile } from '../types';
import { AnalysisCard } from './AnalysisCard';
import { NarrativeSection, PhysicalSection, PsychologySection } from './DetailSections';
import { changeGroup, type SheetEditing } from './editing';
import { OverviewSection } from './OverviewSection';
import { RelationsSection } from '../relations/LazyRelationGraph';
import { GallerySection } from '../gallery/GallerySection';
import { InventorySection, useSheetItems } from '../inventory/InventorySection';
import { SagaVersionsDialog } from '../saga/SagaVersionsDialog';
import '../characters.css';

export interface CharacterSheetProps {
  isOpen: boolean;
  character: CharacterRow | null;
  onClose(): void;
  /** Receives the row with `metadata` and `secondary_novels` as JSON text; the caller stores it and closes the sheet. */
  onSave(row: CharacterRow): void;
  allNovels: readonly NovelRow[];
  /** The rows among which the saga versions dialog looks for this character in other books. */
  allCharacters?: readonly CharacterRow[];
  allLocations?: readonly NamedRow[];
  allFactions?: readonly NamedRow[];
  allMagicSystems?: readonly NamedRow[];
  allCultures?: readonly NamedRow[];
  /** The items the inventory lists; their ownership is written at once, outside the save. */
  allItems?: readonly NamedRow[];
}

const SECTIONS = [
  ['overview', 'Resumen', LayoutDashboard],
  ['physical', 'Físico', PersonStanding],
  ['psychology', 'Psicología', Brain],
  ['narrative', 'Narrativa', ScrollText],
  ['gallery', 'Galería Visual', Images],
  ['inventory', 'Inventario', Backpack],
  ['relationships', 'Relaciones', Network],
] as const satisfies readonly (readonly [string, string, LucideIcon])[];

type SectionId = (typeof SECTIONS)[number][0];

const NONE: readonly NamedRow[] = [];
const NO_CHARACTERS: readonly CharacterRow[] = [];

interface Working {
  source: CharacterRow;
  row: CharacterRow;
  profile: Profile;
}

/**
 * The working copies for the character handed in: made afresh whenever the
 * caller hands another character or opens the sheet again, dropped when it
 * closes. `opening` counts the openings, so late results of work started
 * for an earlier opening can be told apart and dropped.
 */
function useWorkingCopies(character: CharacterRow | null, isOpen: boolean) {
  const [working, setWorking] = useState<Working | null>(null);
  const [opening, setOpening] = useState(0);
  const wanted = isOpen ? character : null;
  if ((working?.source ?? null) !== wanted) {
    setWorking(wanted ? { source: wanted, row: { ...wanted }, profile: openProfile(wanted) } : null);
    setOpening(opening + 1);
  }
  return { working, setWorking, opening };
}

/** Novels of the "Novela Asignada" selector, read once when the sheet is first shown. */
function useAssignableNovels(isOpen: boolean): NovelRow[] {
  const [novels, setNovels] = useState<NovelRow[]>([]);
  const requested = useRef(false);
  useEffect(() => {
    if (!isOpen || requested.current) return;
    requested.current = true;
    loadAllNovels().then(setNovels, (error: unknown) => console.error('Error loading novels', error));
  }, [isOpen]);
  return novels;
}

/** The full-window editor of one character. It never writes the `characters` table itself. */
export function CharacterSheet(props: CharacterSheetProps) {
  const { isOpen, character, onClose, onSave, allNovels } = props;
  const { showToast } = useModals();
  const { working, setWorking, opening } = useWorkingCopies(character, isOpen);
  const assignableNovels = useAssignableNovels(isOpen);
  const [section, setSection] = useState<SectionId>('overview');
  const [analysis, setAnalysis] = useState<AnalysisResult | null>(null);
  const [analysing, setAnalysing] = useState(false);
  const [versionsOpen, setVersionsOpen] = useState(false);
  const { items, storedMetadata } = useSheetItems(props.allItems ?? NONE);
  const currentOpening = useRef(opening);
  const [shownOpening, setShownOpening] = useState(opening);
  if (shownOpening !== opening) {
    // Every opening starts on "Resumen" without an earlier analysis.
    setShownOpening(opening);
    setSection('overview');
    setAnalysis(null);
    setVersionsOpen(false);
  }
  useEffect(() => {
    currentOpening.current = opening;
  }, [opening]);

  if (!working) return null;

  const forThisOpening = <T extends unknown[]>(change: (...args: T) => void) => {
    const mine = opening;
    return (...args: T) => {
      if (currentOpening.current === mine) change(...args);
    };
  };
  const editing: SheetEditing = {
    row: working.row,
    profile: working.profile,
    changeRow: forThisOpening((change: Partial<CharacterRow>) =>
      setWorking((current) => current && { ...current, row: { ...current.row, ...change } }),
    ),
    changeProfile: forThisOpening((change: (profile: Profile) => Profile) =>
      setWorking((current) => current && { ...current, profile: change(current.profile) }),
    ),
  };
  const { row, profile } = working;

  const save = () => {
    if (!row.name?.trim()) {
      showToast('El personaje debe tener un nombre.', 'error');
      return;
    }
    onSave(rowForSave(row, profile));
  };

  const showResult = forThisOpening((result: AnalysisResult) => {
    setAnalysis(result);
    editing.changeProfile((current) => withComplexity(current, result));
    showToast('Análisis de personaje completado.', 'success');
  });

  const analyse = async () => {
    setAnalysing(true);
    try {
      const result = await analyzeCharacter(analysisData(row, profile));
      if (result) showResult(result);
    } catch (error) {
      console.error('[AI] Character analysis failed:', error);
      showToast('Error al analizar el personaje.', 'error');
    } finally {
      setAnalysing(false);
    }
  };

  const world = {
    allLocations: props.allLocations ?? NONE,
    allFactions: props.allFactions ?? NONE,
    allMagicSystems: props.allMagicSystems ?? NONE,
    allCultures: props.allCultures ?? NONE,
  };

  return createPortal(
    <div className="cs-sheet" role="dialog" aria-modal="true" aria-label={row.name || 'Personaje'} data-testid="character-sheet">
      <SheetSidebar row={row} profile={profile} allNovels={allNovels} section={section} onSection={setSection} onClose={onClose} />
      <div className="cs-sheet-main">
        <SheetHeader
          editing={editing}
          analysing={analysing}
          onAnalyse={() => void analyse()}
          onVersions={() => setVersionsOpen(true)}
          onSave={save}
        />
        <div className="cs-sheet-body">
          {section === 'overview' ? (
            <OverviewSection
              editing={editing}
              allNovels={allNovels}
              assignableNovels={assignableNovels}
              world={world}
              analysis={analysis ? <AnalysisCard result={analysis} onClose={() => setAnalysis(null)} /> : null}
            />
          ) : null}
          {section === 'physical' ? <PhysicalSection editing={editing} /> : null}
          {section === 'psychology' ? <PsychologySection editing={editing} /> : null}
          {section === 'narrative' ? <NarrativeSection editing={editing} /> : null}
          {section === 'relationships' ? <RelationsSection editing={editing} /> : null}
          {section === 'gallery' ? <GallerySection editing={editing} /> : null}
          {section === 'inventory' ? <InventorySection editing={editing} items={items} onStored={storedMetadata} /> : null}
        </div>
        <button type="button" className="cs-save-fab" aria-label="Guardar personaje" onClick={save}>
          <Save size={22} />
        </button>
      </div>
      {versionsOpen ? (
        <SagaVersionsDialog
          row={row}
          allCharacters={props.allCharacters ?? NO_CHARACTERS}
          allNovels={allNovels}
          onBiography={(biography) => editing.changeRow({ biography })}
          onClose={() => setVersionsOpen(false)}
        />
      ) : null}
    </div>,
    document.body,
  );
}

interface SheetSidebarProps {
  row: CharacterRow;
  profile: Profile;
  allNovels: readonly NovelRow[];
  section: SectionId;
  onSection(section: SectionId): void;
  onClose(): void;
}

function SheetSidebar({ row, profile, allNovels, section, onSection, onClose }: SheetSidebarProps) {
  const home = allNovels.find((novel) => row.novel_id !== null && row.novel_id !== undefined && String(novel.id) === String(row.novel_id));
  const linkedCount = profile.secondary_novels.length;
  return (
    <aside className="cs-sheet-sidebar glass">
      <div className="cs-thumb">
        {row.image ? <LocalImage src={row.image} alt="" /> : <Activity size={28} aria-hidden />}
      </div>
      <p className="cs-project">PROYECTO: {home ? home.title.toUpperCase() : 'CARGANDO...'}</p>
      <p className="cs-project-sub">{linkedCount > 0 ? `+${linkedCount} Proyectos Vinculados` : 'Gestor de Personajes'}</p>
      <h2 className="cs-sidebar-heading">Secciones</h2>
      <nav className="cs-sections">
        {SECTIONS.map(([id, label, Icon]) => (
          <button
            key={id}
            type="button"
            className={`cs-section-button ${id === section ? 'is-active' : ''}`}
            aria-current={id === section ? 'page' : undefined}
            onClick={() => onSection(id)}
          >
            <Icon size={16} aria-hidden />
            {label}
          </button>
        ))}
      </nav>
      <button type="button" className="cs-back" onClick={onClose}>
        <ArrowLeft size={16} aria-hidden /> VOLVER
      </button>
    </aside>
  );
}

interface SheetHeaderProps {
  editing: SheetEditing;
  analysing: boolean;
  onAnalyse(): void;
  onVersions(): void;
  onSave(): void;
}

function SheetHeader({ editing, analysing, onAnalyse, onVersions, onSave }: SheetHeaderProps) {
  const { row, profile } = editing;
  const completeness = profileCompleteness(row, profile);
  return (
    <header className="cs-sheet-header">
      <div className="cs-identity">
        <input
          className="cs-name"
          aria-label="Nombre del personaje"
          placeholder="Nombre del Personaje"
          value={row.name ?? ''}
          onChange={(event) => editing.changeRow({ name: event.target.value })}
        />
        <div className="cs-badges">
          {profile.vitals.archetype ? <span className="badge badge-brand">{profile.vitals.archetype}</span> : null}
          {row.role ? <span className="badge">{row.role}</span> : null}
        </div>
      </div>
      <div className="cs-completeness" data-testid="completeness">
        <span className="cs-slider-head">
          <span className="field-label">Perfil de Personaje</span>
          <span className="cs-slider-value">{completeness}%</span>
        </span>
        <div className="progress-track">
          <div className="progress-fill" style={{ width: `${completeness}%` }} />
        </div>
      </div>
      <label className="cs-color-key">
        <span className="field-label">Color Key</span>
        <input
          type="color"
          value={profile.visuals.color_key ?? DEFAULT_COLOR_KEY}
          onChange={(event) => changeGroup(editing, 'visuals', { color_key: event.target.value })}
        />
      </label>
      <div className="cs-header-actions">
        <button type="button" className="button button-ghost" disabled={analysing} onClick={onAnalyse}>
          <Sparkles size={16} aria-hidden />
          {analysing ? 'Analizando...' : 'IA'}
        </button>
        <button type="button" className="button button-ghost" onClick={onVersions}>
          <History size={16} aria-hidden /> Versiones de Saga
        </button>
        <button type="button" className="button button-primary" onClick={onSave}>
          <Save size={16} aria-hidden /> Guardar
        </button>
      </div>
    </header>
  );
}
