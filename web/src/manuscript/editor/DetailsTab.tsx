import { FileText, Loader2, MapPin, Palette, Plus, Sparkles, Target, Users, X, Eye } from 'lucide-react';
import { useState } from 'react';
import { summarizeChapter } from '../../ai/analyses';
import type { CharacterRow } from '../../characters/types';
import type { Id } from '../../store/mockStorage';
import type { Chapter, ChapterField } from '../chapters';
import type { EditorToastType } from '../workspace/EditorToast';

export const ARC_COLORS = ['#ec4899', '#3b82f6', '#10b981', '#f59e0b', '#8b5cf6', '#ef4444', '#06b6d4'] as const;

/** The slider's value: a whole number from 1 to 10; 1 when unset. */
export function tensionValue(value: unknown): number {
  const number = Math.round(Number(value));
  return Number.isFinite(number) && number >= 1 ? Math.min(number, 10) : 1;
}

export type UpdateChapterMetadata = <F extends ChapterField>(field: F, value: Chapter[F]) => void;

interface DetailsTabProps {
  chapter: Chapter;
  /** The chapter's current HTML, for the summary. */
  readHtml(): string;
  cast: readonly CharacterRow[];
  updateChapterMetadata: UpdateChapterMetadata;
  showEditorToast(message: string, type: EditorToastType): void;
}

function SceneCharacters({ chapter, cast, updateChapterMetadata }: Pick<DetailsTabProps, 'chapter' | 'cast' | 'updateChapterMetadata'>) {
  const [picking, setPicking] = useState(false);
  const inScene = new Set(chapter.characters.map(String));
  const available = cast.filter((character) => !inScene.has(String(character.id)));
  const nameOf = (id: Id) => cast.find((character) => String(character.id) === String(id))?.name ?? 'Cargando...';

  const add = (id: Id) => {
    updateChapterMetadata('characters', [...chapter.characters, id]);
    setPicking(false);
  };
  const remove = (id: Id) =>
    updateChapterMetadata(
      'characters',
      chapter.characters.filter((member) => String(member) !== String(id)),
    );

  return (
    <section className="details-section">
      <h4 className="field-label">
        <Users size={14} aria-hidden /> Personajes en Escena
      </h4>
      <div className="scene-chips">
        {chapter.characters.map((id) => (
          <span key={String(id)} className="scene-chip">
            {nameOf(id)}
            <button type="button" aria-label={`Quitar ${nameOf(id)}`} onClick={() => remove(id)}>
              <X size={12} />
            </button>
          </span>
        ))}
        <button type="button" className="scene-chip scene-add" aria-label="Añadir personaje" aria-expanded={picking} onClick={() => setPicking(!picking)}>
          <Plus size={14} />
        </button>
      </div>
      {picking ? (
        <div className="scene-picker">
          {available.length > 0 ? (
            available.map((character) => (
              <button key={String(character.id)} type="button" onClick={() => character.id !== undefined && add(character.id)}>
                {character.name}
              </button>
            ))
          ) : (
            <p className="muted small">{cast.length === 0 ? 'No hay personajes en este proyecto' : 'Todos los personajes están en escena'}</p>
          )}
        </div>
      ) : null}
    </section>
  );
}

/** "Detalles": every field of the chapter, each stored as it changes. */
export function DetailsTab({ chapter, readHtml, cast, updateChapterMetadata, showEditorToast }: DetailsTabProps) {
  const [summarising, setSummarising] = useState(false);
  const tension = tensionValue(chapter.tension_level);

  const summarise = async () => {
    setSummarising(true);
    try {
      updateChapterMetadata('summary', await summarizeChapter(readHtml()));
      showEditorToast('Resumen generado correctamente', 'success');
    } catch (error) {
      console.error('Auto-Summary Error:', error);
      showEditorToast((error instanceof Error && error.message) || 'Error al generar el resumen', 'error');
    } finally {
      setSummarising(false);
    }
  };

  return (
    <div className="details-tab" data-testid="details-tab">
      <section className="details-section">
        <div className="details-row">
          <label className="field-label" htmlFor="chapter-summary">
            <FileText size={14} aria-hidden /> Resumen del Capítulo
          </label>
          <button type="button" className="link-button" title="Generar resumen con IA" disabled={summarising} onClick={summarise}>
            {summarising ? <Loader2 size={13} className="spin" aria-hidden /> : <Sparkles size={13} aria-hidden />}
            {summarising ? 'Generando...' : 'Auto-resumir'}
          </button>
        </div>
        <textarea
          id="chapter-summary"
          className="field"
          rows={5}
          placeholder="¿Qué sucede en este capítulo? Escribe una breve sinopsis..."
          value={chapter.summary ?? ''}
          onChange={(event) => updateChapterMetadata('summary', event.target.value)}
        />
      </section>

      <section className="details-section">
        <label className="field-label" htmlFor="chapter-objective">
          <Target size={14} aria-hidden /> Objetivo de la Escena
        </label>
        <input
          id="chapter-objective"
          className="field"
          placeholder="Ej: Revelar la traición de X..."
          value={chapter.objective ?? ''}
          onChange={(event) => updateChapterMetadata('objective', event.target.value)}
        />
      </section>

      <section className="details-section">
        <label className="field-label" htmlFor="chapter-location">
          <MapPin size={14} aria-hidden /> Ubicación
        </label>
        <input
          id="chapter-location"
          className="field"
          placeholder="Ej: El Gran Salón de Falken..."
          value={chapter.location ?? ''}
          onChange={(event) => updateChapterMetadata('location', event.target.value)}
        />
      </section>

      <section className="details-section">
        <h4 className="field-label">
          <Palette size={14} aria-hidden /> Arcos y Visualización
        </h4>
        <span className="details-caption">Color del Arco</span>
        <div className="arc-colors" role="radiogroup" aria-label="Color del Arco">
          {ARC_COLORS.map((color) => (
            <button
              key={color}
              type="button"
              role="radio"
              aria-checked={chapter.plotting_color === color}
              aria-label={color}
              className={`arc-color ${chapter.plotting_color === color ? 'is-active' : ''}`}
              style={{ background: color }}
              onClick={() => updateChapterMetadata('plotting_color', color)}
            />
          ))}
        </div>
        <label className="details-caption" htmlFor="chapter-arc">
          Nombre del Arco
        </label>
        <input
          id="chapter-arc"
          className="field"
          placeholder="Ej: Trama Principal, El Viaje..."
          value={chapter.arc_name ?? ''}
          onChange={(event) => updateChapterMetadata('arc_name', event.target.value)}
        />
        <div className="details-row">
          <label className="details-caption" htmlFor="chapter-tension">
            Nivel de Tensión
          </label>
          <span className="tension-value">{tension}/10</span>
        </div>
        <input
          id="chapter-tension"
          type="range"
          min={1}
          max={10}
          step={1}
          value={tension}
          onChange={(event) => updateChapterMetadata('tension_level', tensionValue(event.target.value))}
        />
        <p className="hint">Define qué tan intensa es esta escena para visualizar el ritmo de tu historia.</p>
      </section>

      <SceneCharacters chapter={chapter} cast={cast} updateChapterMetadata={updateChapterMetadata} />

      <section className="details-section">
        <h4 className="field-label">
          <Eye size={14} aria-hidden /> Estado del Capítulo
        </h4>
        <label className="switch-row">
          <span>
            <strong>{chapter.status === 'published' ? 'Publicado' : 'Borrador'}</strong>
            <span className="hint status-line">Visibilidad del capítulo</span>
          </span>
          <input
            type="checkbox"
            className="switch"
            aria-label="Publicado"
            checked={chapter.status === 'published'}
            onChange={(event) => updateChapterMetadata('status', event.target.checked ? 'published' : 'draft')}
          />
        </label>
      </section>
    </div>
  );
}
