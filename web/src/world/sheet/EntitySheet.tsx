import { ArrowLeft, Save, Sparkles, X } from 'lucide-react';
import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import type { AnalysisResult } from '../../ai/replies';
import { LocalImage } from '../../images/useLocalImage';
import { useModals } from '../../ui/services/ModalProvider';
import '../../characters/characters.css';
import '../world.css';

export interface SheetTab {
  id: string;
  label: string;
  icon?: ReactNode;
}

interface EntitySheetProps {
  testId: string;
  accent: string;
  image: string | null | undefined;
  icon: ReactNode;
  project: string;
  subtitle: string;
  tabGroup: string;
  tabs: readonly SheetTab[];
  tab: string;
  onTab(tab: string): void;
  onClose(): void;
  name: string;
  namePlaceholder: string;
  onName(name: string): void;
  /** Under the name: the type and the kind's own lines. */
  identity: ReactNode;
  /** Beside the buttons (colour pickers). */
  extra?: ReactNode;
  analysis: EntityAnalysis;
  saveLabel: string;
  onSave(): void;
  children: ReactNode;
}

/** A full-window sheet: sidebar with tabs, header with name and actions, and the selected tab. */
export function EntitySheet(props: EntitySheetProps) {
  const { tabs, tab, analysis } = props;
  const shownTab = tabs.some((entry) => entry.id === tab) ? tab : tabs[0]?.id;
  const style = { '--wb-accent': props.accent } as CSSProperties;
  return createPortal(
    <div className="cs-sheet wb-sheet" role="dialog" aria-modal="true" aria-label={props.name || props.namePlaceholder} data-testid={props.testId} style={style}>
      <aside className="cs-sheet-sidebar glass">
        <div className="cs-thumb">{props.image ? <LocalImage src={props.image} alt="" /> : props.icon}</div>
        <p className="cs-project">{props.project}</p>
        <p className="cs-project-sub">{props.subtitle}</p>
        <h2 className="cs-sidebar-heading">{props.tabGroup}</h2>
        <nav className="cs-sections">
          {tabs.map((entry) => (
            <button
              key={entry.id}
              type="button"
              className={`cs-section-button ${entry.id === shownTab ? 'is-active' : ''}`}
              aria-current={entry.id === shownTab ? 'page' : undefined}
              onClick={() => props.onTab(entry.id)}
            >
              {entry.icon}
              {entry.label}
            </button>
          ))}
        </nav>
        <button type="button" className="cs-back" onClick={props.onClose}>
          <ArrowLeft size={16} aria-hidden /> VOLVER
        </button>
      </aside>
      <div className="cs-sheet-main">
        <header className="cs-sheet-header wb-sheet-header">
          <div className="cs-identity">
            <input className="cs-name" aria-label="Nombre" placeholder={props.namePlaceholder} value={props.name} onChange={(event) => props.onName(event.target.value)} />
            <div className="wb-identity">{props.identity}</div>
          </div>
          {props.extra}
          <div className="cs-header-actions">
            <button type="button" className="button button-ghost" disabled={analysis.running} onClick={analysis.run}>
              <Sparkles size={16} aria-hidden />
              {analysis.running ? 'Analizando...' : 'IA'}
            </button>
            <button type="button" className="button button-primary wb-accent-button" onClick={props.onSave}>
              <Save size={16} aria-hidden /> {props.saveLabel}
            </button>
          </div>
        </header>
        <div className="cs-sheet-body">
          {shownTab === tabs[0]?.id ? analysis.panel : null}
          {props.children}
        </div>
      </div>
    </div>,
    document.body,
  );
}

interface AnalysisTexts {
  title: string;
  risks: string;
  suggestions: string;
  success: string;
  failure: string;
}

export interface EntityAnalysis {
  running: boolean;
  run(): void;
  panel: ReactNode;
}

/** The "IA" button's work: one analysis at a time, its result shown until closed, never stored. */
export function useEntityAnalysis(request: () => Promise<AnalysisResult | null>, texts: AnalysisTexts): EntityAnalysis {
  const { showToast } = useModals();
  const [running, setRunning] = useState(false);
  const [result, setResult] = useState<AnalysisResult | null>(null);
  // A reply that comes after the sheet closed is dropped.
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const run = async () => {
    setRunning(true);
    try {
      const reply = await request();
      if (reply && mounted.current) {
        setResult(reply);
        showToast(texts.success, 'success');
      }
    } catch (error) {
      console.error('[AI] Analysis failed:', error);
      showToast(texts.failure, 'error');
    } finally {
      setRunning(false);
    }
  };
  const panel = result ? (
    <section className="cs-panel cs-analysis glass" data-testid="analysis-result">
      <button type="button" className="icon-button cs-analysis-close" aria-label="Cerrar análisis" onClick={() => setResult(null)}>
        <X size={16} />
      </button>
      <h3 className="cs-panel-title">
        <Sparkles size={16} aria-hidden />
        {texts.title}
      </h3>
      <p className="cs-analysis-text">"{result.feedback ?? result.analysis ?? ''}"</p>
      <div className="wb-two-columns">
        <div>
          <h4 className="field-label">{texts.risks}</h4>
          <ul>
            {result.risks.map((risk, index) => (
              <li key={index}>{risk}</li>
            ))}
          </ul>
        </div>
        <div>
          <h4 className="field-label">{texts.suggestions}</h4>
          <ul>
            {result.suggestions.map((suggestion, index) => (
              <li key={index}>{suggestion}</li>
            ))}
          </ul>
        </div>
      </div>
    </section>
  ) : null;
  return { running, run: () => void run(), panel };
}

/**
 * The entry prompt of the sheets: a title, a text and one field; an empty
 * value adds nothing.
 */
export function useEntryPrompt() {
  const { openPrompt } = useModals();
  return (title: string, description: string, placeholder: string, onValue: (value: string) => void) =>
    openPrompt({
      title,
      description,
      placeholder,
      confirmText: 'Confirmar',
      cancelText: 'Cancelar',
      onConfirm: (value) => {
        if (value.trim() !== '') onValue(value.trim());
      },
    });
}
