import { AlertTriangle, Flag, MapPin, Plus, Star, Trash2, Users } from 'lucide-react';
import { useMemo, useState } from 'react';
import { useIncremental } from '../sheet/Incremental';
import { text, type EntityRow, type NamedRow, type NovelRow } from '../sheet/records';
import { PageHead, SearchBox, useModulePage, type ModulePageInputs, type ModuleTexts } from '../sheet/useModulePage';
import { EventEditor } from './EventEditor';
import {
  ERA,
  EVENT_KIND,
  LANES,
  SHOWN_ISSUES,
  consistencyCheck,
  displayOrder,
  eventMeta,
  inLane,
  moreIssues,
  searchEvents,
  toggleLane,
  type Lane,
} from './timeline';

const TEXTS: ModuleTexts = {
  loadLog: 'Failed to load timeline',
  saved: 'Evento histórico guardado correctamente',
  saveError: 'Error al guardar el evento',
  saveLog: 'Error saving event',
  deleteTitle: 'Eliminar Hito Histórico',
  deleteMessage: (row) =>
    `¿Estás seguro de que deseas eliminar "${text(row.title) || 'este hito'}"? El pasado será olvidado y esta acción no se puede deshacer.`,
  deleted: 'Hito histórico eliminado correctamente',
};

interface TimelinePageProps extends ModulePageInputs {
  allNovels: readonly NovelRow[];
  locations: readonly NamedRow[];
  factions: readonly NamedRow[];
  characters: readonly NamedRow[];
}

/** "Cronología e Historia": the world's events and eras, their order and the consistency check. */
export function TimelinePage(props: TimelinePageProps) {
  const { rows: events, save, confirmDelete } = useModulePage(EVENT_KIND, 'created_at', props, TEXTS);
  const [search, setSearch] = useState('');
  const [view, setView] = useState<'vertical' | 'lanes'>('vertical');
  const [lanes, setLanes] = useState<Lane[]>(['Global']);
  const [editing, setEditing] = useState<{ key: number; record: EntityRow } | null>(null);
  const issues = useMemo(() => consistencyCheck(events, props.characters), [events, props.characters]);
  const ordered = useMemo(() => displayOrder(events), [events]);
  const shown = useMemo(() => searchEvents(ordered, search), [ordered, search]);
  const open = (record: EntityRow) => setEditing({ key: Date.now(), record });
  const lists = { locations: props.locations, factions: props.factions, characters: props.characters };

  return (
    <div className="wb-page" data-testid="timeline-page">
      <PageHead
        onBack={props.onBack}
        title="Cronología e Historia"
        subtitle="Escribe la epopeya de tu mundo en el tejido del tiempo."
        createLabel="Registrar Hito"
        createIcon={<Plus size={18} aria-hidden />}
        onCreate={() => open({ novel_id: props.novelId })}
      />
      <div className="toolbar glass wb-timeline-bar">
        <div className="cs-choices" role="group" aria-label="Vista">
          <button type="button" className={`cs-choice ${view === 'vertical' ? 'is-active' : ''}`} aria-pressed={view === 'vertical'} onClick={() => setView('vertical')}>
            Vista Vertical
          </button>
          <button type="button" className={`cs-choice ${view === 'lanes' ? 'is-active' : ''}`} aria-pressed={view === 'lanes'} onClick={() => setView('lanes')}>
            Multicarril (Beta)
          </button>
        </div>
        {view === 'lanes' ? (
          <div className="cs-choices" role="group" aria-label="Carriles">
            <span className="field-label">Carriles:</span>
            {LANES.map((lane) => (
              <button key={lane} type="button" className={`cs-choice ${lanes.includes(lane) ? 'is-active' : ''}`} aria-pressed={lanes.includes(lane)} onClick={() => setLanes(toggleLane(lanes, lane))}>
                {lane}
              </button>
            ))}
          </div>
        ) : null}
      </div>
      {issues.length > 0 ? (
        <section className="cs-panel glass wb-warning" data-testid="consistency-warning">
          <h3 className="cs-panel-title">
            <AlertTriangle size={16} aria-hidden /> Advertencia del Arquitecto
          </h3>
          <ul>
            {issues.slice(0, SHOWN_ISSUES).map((issue, index) => (
              <li key={index} className={`wb-issue is-${issue.kind}`}>
                <span className="wb-dot" aria-hidden />
                {issue.kind === 'error' ? 'Conflicto Crítico: ' : 'Inconsistencia: '}
                {issue.message}
              </li>
            ))}
          </ul>
          {moreIssues(issues) ? <p className="muted small">{moreIssues(issues)}</p> : null}
        </section>
      ) : null}
      <div className="toolbar glass">
        <SearchBox placeholder="Buscar evento..." value={search} onChange={setSearch} />
      </div>
      {view === 'vertical' ? (
        <VerticalView events={shown} onOpen={open} onDelete={confirmDelete} />
      ) : (
        <LaneView events={shown} lanes={lanes} onOpen={open} onDelete={confirmDelete} />
      )}
      {editing ? (
        <EventEditor
          key={editing.key}
          record={editing.record}
          allNovels={props.allNovels}
          {...lists}
          onClose={() => setEditing(null)}
          onSave={(row) =>
            void save(row).then((stored) => {
              if (stored) setEditing(null);
            })
          }
        />
      ) : null}
    </div>
  );
}

interface ViewProps {
  events: readonly EntityRow[];
  onOpen(event: EntityRow): void;
  onDelete(event: EntityRow): void;
}

function DeleteButton({ event, onDelete }: { event: EntityRow; onDelete(event: EntityRow): void }) {
  return (
    <button
      type="button"
      className="icon-button wb-bin"
      aria-label={`Eliminar ${text(event.title)}`}
      onClick={(click) => {
        click.stopPropagation();
        onDelete(event);
      }}
    >
      <Trash2 size={15} />
    </button>
  );
}

function VerticalView({ events: all, onOpen, onDelete }: ViewProps) {
  const { shown: events, more } = useIncremental(all);
  if (all.length === 0) return <p className="cs-empty">El tiempo aún no ha sido escrito. Registra el primer gran evento.</p>;
  return (
    <ol className="wb-timeline" data-testid="timeline-vertical">
      {events.map((event, index) => {
        const meta = eventMeta(event);
        if (text(event.type) === ERA) {
          return (
            <li key={String(event.id)} className="wb-era glass" data-testid="timeline-era">
              <h3>{text(event.title)}</h3>
              <p className="muted small">{text(event.event_date) || 'INICIO DE ERA'}</p>
              <button type="button" className="link-button small" onClick={() => onOpen(event)}>
                Editar Definición de Era
              </button>
              <DeleteButton event={event} onDelete={onDelete} />
            </li>
          );
        }
        const critical = meta.significance === 'Crítico';
        return (
          <li key={String(event.id)} className={`wb-moment ${index % 2 === 0 ? 'is-left' : 'is-right'}`} data-testid="timeline-event">
            <span className={`wb-marker ${critical ? 'is-critical' : ''}`} aria-hidden />
            <span className="wb-date-chip">{text(event.event_date) || 'S/F'}</span>
            <div className="wb-event-card glass" role="button" tabIndex={0} onClick={() => onOpen(event)} onKeyDown={(key) => key.key === 'Enter' && onOpen(event)}>
              <div className="wb-event-type">
                {critical ? <Star size={14} aria-label="Crítico" /> : null}
                {text(event.type)}
              </div>
              <h3 className="card-title">{text(event.title)}</h3>
              <p className="muted small wb-clamp-3">{text(event.description) || 'Sin descripción de los hechos...'}</p>
              <div className="wb-event-foot">
                {meta.participants.length > 0 ? <span className="badge" title="Personajes">P</span> : null}
                {meta.locations.length > 0 ? <span className="badge" title="Ubicaciones">L</span> : null}
                {meta.factions.length > 0 ? <span className="badge" title="Facciones">F</span> : null}
                <span className="muted small">{meta.significance}</span>
                <DeleteButton event={event} onDelete={onDelete} />
              </div>
            </div>
          </li>
        );
      })}
      {more}
    </ol>
  );
}

function LaneView({ events, lanes, onOpen, onDelete }: ViewProps & { lanes: readonly Lane[] }) {
  return (
    <div className="wb-lanes" data-testid="timeline-lanes">
      {lanes.map((lane) => (
        <LaneColumn key={lane} lane={lane} events={events} onOpen={onOpen} onDelete={onDelete} />
      ))}
    </div>
  );
}

function LaneColumn({ lane, events: all, onOpen, onDelete }: ViewProps & { lane: Lane }) {
  const inThisLane = useMemo(() => all.filter((event) => inLane(event, lane)), [all, lane]);
  const { shown, more } = useIncremental(inThisLane);
  return (
    <section className="wb-lane glass">
      <h3 className="cs-panel-title">{lane}</h3>
      {shown.map((event) => {
        const meta = eventMeta(event);
        return (
          <div key={String(event.id)} className="wb-lane-card glass" role="button" tabIndex={0} onClick={() => onOpen(event)} onKeyDown={(key) => key.key === 'Enter' && onOpen(event)}>
            <span className="muted small">
              {text(event.event_date) || 'S/F'} · {text(event.type)}
            </span>
            <strong className="wb-clamp-1">{text(event.title)}</strong>
            <p className="muted small wb-clamp-2">{text(event.description)}</p>
            <span className="wb-dots">
              {meta.participants.length > 0 ? <Users size={10} className="wb-dot-blue" aria-label="Protagonistas" /> : null}
              {meta.factions.length > 0 ? <Flag size={10} className="wb-dot-red" aria-label="Facciones" /> : null}
              {meta.locations.length > 0 ? <MapPin size={10} className="wb-dot-green" aria-label="Ubicaciones" /> : null}
            </span>
            <DeleteButton event={event} onDelete={onDelete} />
          </div>
        );
      })}
      {more}
    </section>
  );
}
