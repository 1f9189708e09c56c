import {
  ArrowLeft,
  Clapperboard,
  Compass,
  Gauge,
  Globe,
  Loader2,
  Mic,
  Repeat,
  Shuffle,
  SpellCheck,
  Wand2,
  type LucideIcon,
} from 'lucide-react';
import { useState } from 'react';
import {
  analyzeAdverbsAndWeakVerbs,
  analyzePacing,
  analyzeRepetitions,
  analyzeSentenceStructure,
  analyzeStyleAndVoice,
  checkLore,
  suggestPlotTwist,
  suggestSceneStaging,
  suggestWhatNext,
} from '../../ai/analyses';
import type { CastMember } from '../../ai/compose';
import type { CharacterRow } from '../../characters/types';
import { safeParse } from '../../store/json';
import type { Chapter } from '../chapters';
import type { EditorToastType } from '../workspace/EditorToast';

/** What one writing tool needs from the editor. */
export interface ToolInput {
  html: string;
  objective: string | null;
  /** The chapter's characters, in the chapter's order. */
  sceneCast: CastMember[];
}

interface WritingTool {
  label: string;
  icon: LucideIcon;
  run(input: ToolInput): Promise<string>;
}

export const WRITING_TOOLS: readonly WritingTool[] = [
  { label: 'Consistencia de Mundo', icon: Globe, run: ({ html, sceneCast }) => checkLore(html, sceneCast) },
  {
    label: 'Asistente: ¿Qué sigue?',
    icon: Compass,
    run: ({ html, objective, sceneCast }) => suggestWhatNext(html, objective, sceneCast),
  },
  { label: 'Giro Inesperado', icon: Shuffle, run: ({ html }) => suggestPlotTwist(html) },
  { label: 'Puesta en Escena', icon: Clapperboard, run: ({ html }) => suggestSceneStaging(html) },
  { label: 'Análisis de Ritmo', icon: Gauge, run: ({ html }) => analyzePacing(html) },
  { label: 'Voz Narrativa', icon: Mic, run: ({ html }) => analyzeStyleAndVoice(html) },
  { label: 'Repeticiones', icon: Repeat, run: ({ html }) => analyzeRepetitions(html) },
  { label: 'Diversidad de Oraciones', icon: SpellCheck, run: ({ html }) => analyzeSentenceStructure(html) },
  { label: 'Adverbios/Verbos', icon: Wand2, run: ({ html }) => analyzeAdverbsAndWeakVerbs(html) },
];

/** The chapter's characters as the analyses read them, in the chapter's order; unknown ids are left out. */
export function sceneCastOf(chapter: Pick<Chapter, 'characters'>, cast: readonly CharacterRow[]): CastMember[] {
  return chapter.characters.flatMap((id) => {
    const character = cast.find((member) => String(member.id) === String(id));
    if (!character) return [];
    const metadata = safeParse<unknown>(character.metadata, {});
    return [
      {
        name: character.name ?? '',
        biography: character.biography ?? null,
        metadata: metadata && typeof metadata === 'object' ? (metadata as Record<string, unknown>) : {},
      },
    ];
  });
}

interface AiTabProps {
  chapter: Chapter;
  cast: readonly CharacterRow[];
  readHtml(): string;
  showEditorToast(message: string, type: EditorToastType): void;
}

/** "Asistente IA": the nine style tools, one at a time, the reply shown as plain text. */
export function AiTab({ chapter, cast, readHtml, showEditorToast }: AiTabProps) {
  const [running, setRunning] = useState(false);
  const [result, setResult] = useState<{ label: string; text: string } | null>(null);

  const run = async (tool: WritingTool) => {
    setRunning(true);
    try {
      const text = await tool.run({ html: readHtml(), objective: chapter.objective, sceneCast: sceneCastOf(chapter, cast) });
      setResult({ label: tool.label, text });
    } catch (error) {
      console.error('AI Analysis Error:', error);
      showEditorToast((error instanceof Error && error.message) || 'Error en el análisis', 'error');
    } finally {
      setRunning(false);
    }
  };

  if (running) {
    return (
      <div className="ai-working" data-testid="ai-tab">
        <Loader2 size={28} className="spin" aria-hidden />
        <strong>Analizando Escritura...</strong>
        <span className="muted small">Esto puede tardar unos segundos</span>
      </div>
    );
  }

  if (result) {
    return (
      <div className="ai-result" data-testid="ai-tab">
        <button type="button" className="link-button" onClick={() => setResult(null)}>
          <ArrowLeft size={14} aria-hidden /> VOLVER
        </button>
        <h4 className="ai-result-title">{result.label}</h4>
        <p className="ai-result-text">{result.text}</p>
        <button type="button" className="button button-ghost button-small" onClick={() => setResult(null)}>
          Finalizar Análisis
        </button>
      </div>
    );
  }

  return (
    <div className="ai-tools" data-testid="ai-tab">
      <h3 className="side-heading">
        <Wand2 size={16} aria-hidden /> Herramientas de Estilo
      </h3>
      <p className="muted small">Analiza tu escritura para mejorar la calidad narratva.</p>
      <div className="ai-tool-list">
        {WRITING_TOOLS.map((tool) => (
          <button key={tool.label} type="button" className="ai-tool" onClick={() => void run(tool)}>
            <tool.icon size={16} aria-hidden /> {tool.label}
          </button>
        ))}
      </div>
    </div>
  );
}
