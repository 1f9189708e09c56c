import { Hourglass, Sparkles } from 'lucide-react';
import { useState } from 'react';
import { analyzeEvent } from '../../ai/analyses';
import { useModals } from '../../ui/services/ModalProvider';
import { DialogFrame } from '../../ui/dialogs/DialogFrame';
import { EntityPicker } from '../sheet/EntityPicker';
import { useEntityAnalysis } from '../sheet/EntitySheet';
import { ProjectAssignment } from '../sheet/ProjectAssignment';
import { linkedNovelIds, metadataOf, text, withCurrent, type EntityRow, type Id, type NovelRow } from '../sheet/records';
import {
  DEFAULT_EVENT_TYPE,
  EVENT_TYPES,
  SIGNIFICANCES,
  eventAnalysisData,
  eventMetaFrom,
  sortDateFrom,
  type EventLists,
  type EventMeta,
} from './timeline';

interface EventEditorProps extends EventLists {
  record: EntityRow;
  onSave(row: EntityRow): void;
  onClose(): void;
  allNovels: readonly NovelRow[];
}

function openEvent(record: EntityRow): { meta: EventMeta; linked: Id[] } {
  let meta = eventMetaFrom({});
  try {
    meta = eventMetaFrom(metadataOf(record.metadata));
  } catch (error) {
    console.error('Error parsing timeline metadata', error);
  }
  return { meta, linked: linkedNovelIds(record.secondary_novels) };
}

/** "Registrar Hito Cronológico": one event or era, with the places, groups and characters it involves. */
export function EventEditor({ record, onSave, onClose, allNovels, ...lists }: EventEditorProps) {
  const { showToast } = useModals();
  const [row, setRow] = useState<EntityRow>(() => ({ ...record }));
  const [{ meta, linked }, setState] = useState(() => openEvent(record));
  // The number field keeps what is typed ("-", "") while `sort_date` holds its integer part.
  const [sortTyped, setSortTyped] = useState(() => String(meta.sort_date));
  const change = (patch: Partial<EventMeta>) => setState((state) => ({ ...state, meta: { ...state.meta, ...patch } }));
  const analysis = useEntityAnalysis(() => analyzeEvent(eventAnalysisData(row, meta, lists)), {
    title: ' Análisis Causal',
    risks: 'Riesgos / Inconsistencias',
    suggestions: 'Efectos Mariposa (Sugerencias)',
    success: 'Análisis histórico completado.',
    failure: 'Error al analizar el evento.',
  });

  const save = () => {
    if (!text(row.title).trim()) {
      showToast('El evento debe tener un título.', 'error');
      return;
    }
    onSave({ ...row, metadata: JSON.stringify(meta), secondary_novels: JSON.stringify(linked) });
  };

  return (
    <DialogFrame onClose={onClose} className="dialog-wide wb-event-editor" testId="event-editor">
      {(titleId) => (
        <>
          <div className="wb-editor-head">
            <Hourglass size={22} aria-hidden />
            <div>
              <h2 id={titleId} className="dialog-title">
                Registrar Hito Cronológico
              </h2>
              <p className="dialog-subtitle">Archivo de la Eternidad</p>
            </div>
            <button type="button" className="button button-ghost" disabled={analysis.running} onClick={analysis.run}>
              <Sparkles size={16} aria-hidden />
              {analysis.running ? 'Analizando...' : 'IA'}
            </button>
          </div>
          <div className="wb-editor-body">
            {analysis.panel}
            <label className="cs-field">
              <span className="field-label">Título del Evento / Era</span>
              <input className="field" placeholder="Cruce del Rubicón, La Primera Era..." value={text(row.title)} onChange={(event) => setRow({ ...row, title: event.target.value })} />
            </label>
            <div className="wb-two-columns">
              <label className="cs-field">
                <span className="field-label">Fecha en el Mundo</span>
                <input className="field" placeholder="Ej: Año 451 de la 2da Era, 42 AC..." value={text(row.event_date)} onChange={(event) => setRow({ ...row, event_date: event.target.value })} />
              </label>
              <label className="cs-field">
                <span className="field-label">Tipo de Registro</span>
                <select className="field" value={text(row.type) || DEFAULT_EVENT_TYPE} onChange={(event) => setRow({ ...row, type: event.target.value })}>
                  {withCurrent(EVENT_TYPES, text(row.type)).map((type) => (
                    <option key={type}>{type}</option>
                  ))}
                </select>
              </label>
              <label className="cs-field">
                <span className="field-label">Orden Numérico (Para ordenar)</span>
                <input
                  className="field"
                  type="number"
                  placeholder="Ej: -400, 100..."
                  value={sortTyped}
                  onChange={(event) => {
                    setSortTyped(event.target.value);
                    change({ sort_date: sortDateFrom(event.target.value) });
                  }}
                />
              </label>
              <div className="cs-field">
                <span className="field-label">Relevancia Histórica</span>
                <div className="cs-choices" role="group" aria-label="Relevancia Histórica">
                  {SIGNIFICANCES.map((level) => (
                    <button key={level} type="button" className={`cs-choice ${meta.significance === level ? 'is-active' : ''}`} aria-pressed={meta.significance === level} onClick={() => change({ significance: level })}>
                      {level}
                    </button>
                  ))}
                </div>
              </div>
            </div>
            <EntityPicker label=" Lugares Involucrados" list={lists.locations} chosen={meta.locations} onChange={(locations) => change({ locations })} searchPlaceholder="Buscar y añadir lugares..." noMatch="No se encontraron lugares." none="Sin lugares vinculados" />
            <EntityPicker label=" Facciones & Grupos" list={lists.factions} chosen={meta.factions} onChange={(factions) => change({ factions })} searchPlaceholder="Buscar y añadir facciones..." noMatch="No se encontraron facciones." none="Sin facciones vinculadas" />
            <EntityPicker label=" Personajes Protagonistas" list={lists.characters} chosen={meta.participants} onChange={(participants) => change({ participants })} searchPlaceholder="Buscar y añadir personajes..." noMatch="No se encontraron personajes." none="Sin personajes vinculados" />
            <label className="cs-field">
              <span className="field-label">Crónica de los Hechos</span>
              <textarea className="field cs-textarea" rows={4} placeholder="Describe qué ocurrió, por qué y cómo cambió el rumbo del mundo..." value={text(row.description)} onChange={(event) => setRow({ ...row, description: event.target.value })} />
            </label>
            <label className="cs-field">
              <span className="field-label">Impacto y Repercusiones</span>
              <textarea className="field cs-textarea" rows={3} placeholder="¿Qué cambió irrevocablemente después de esto?" value={meta.consequences} onChange={(event) => change({ consequences: event.target.value })} />
            </label>
            <ProjectAssignment
              text="Vincula este hito cronológico a múltiples libros para que aparezca en todas las líneas de tiempo correspondientes."
              allNovels={allNovels}
              home={row.novel_id ?? null}
              linked={linked}
              onChange={(links) => {
                setRow({ ...row, novel_id: links.novel_id });
                setState((state) => ({ ...state, linked: links.secondary_novels }));
              }}
            />
          </div>
          <div className="dialog-actions">
            <button type="button" className="button button-ghost" onClick={onClose}>
              Cancelar
            </button>
            <button type="button" className="button button-primary" onClick={save}>
              Escribir Historia
            </button>
          </div>
        </>
      )}
    </DialogFrame>
  );
}
