import { MapPin, Plus, Trash2 } from 'lucide-react';
import { useMemo, useState } from 'react';
import { LocalImage } from '../../images/useLocalImage';
import { useModals } from '../../ui/services/ModalProvider';
import { saveEntity } from '../sheet/entityStore';
import { useIncremental } from '../sheet/Incremental';
import { findById, includesText, pathValue, readMetadata, text, type EntityRow, type Id, type NamedRow, type NovelRow } from '../sheet/records';
import { PageHead, SearchBox, useModulePage, type ModulePageInputs, type ModuleTexts } from '../sheet/useModulePage';
import { EventEditor } from '../timeline/EventEditor';
import { EVENT_KIND } from '../timeline/timeline';
import { DEFAULT_LOCATION_TYPE, LOCATION_KIND, detailScore, globalDetail, locationMeta, radarOf, scoreTone } from './locations';
import { LocationSheet } from './LocationSheet';
import { storeWorldMap, worldMapOf } from './worldMapStore';

const TEXTS: ModuleTexts = {
  loadLog: 'Failed to load locations',
  saved: 'Ubicación guardada correctamente',
  saveError: 'Error al guardar la ubicación',
  saveLog: 'Error saving location',
  deleteTitle: 'Eliminar Ubicación',
  deleteMessage: (row) => `¿Estás seguro de que quieres eliminar "${text(row.name) || 'esta ubicación'}"?`,
  deleted: 'Ubicación eliminada correctamente',
};

interface LocationsPageProps extends ModulePageInputs {
  allNovels: readonly NovelRow[];
  cultures: readonly NamedRow[];
  factions: readonly NamedRow[];
  characters: readonly NamedRow[];
  events: readonly NamedRow[];
  onDataUpdate(): Promise<void>;
}

/** "Mundo & Ubicaciones": the places of the world, their sheet and the world map. */
export function LocationsPage(props: LocationsPageProps) {
  const { showToast } = useModals();
  const { rows, save, confirmDelete } = useModulePage(LOCATION_KIND, 'name', props, TEXTS);
  const [search, setSearch] = useState('');
  const [sheet, setSheet] = useState<{ key: number; record: EntityRow } | null>(null);
  const [tab, setTab] = useState('overview');
  const [event, setEvent] = useState<{ key: number; record: EntityRow } | null>(null);
  const [uploadedMap, setUploadedMap] = useState<string | null>(null);
  const matching = useMemo(() => rows.filter((row) => includesText(row.name, search)), [rows, search]);
  const { shown, more } = useIncremental(matching);
  const detail = useMemo(() => globalDetail(rows), [rows]);

  const uploadMap = async (dataUrl: string, home: Id | null) => {
    try {
      const stored = await storeWorldMap(home, props.allNovels, dataUrl);
      if (!stored.linked) return;
      setUploadedMap(stored.path);
      showToast('Mapa del mundo actualizado.', 'success');
      await props.onDataUpdate();
    } catch (error) {
      console.error('Error saving world map', error);
    }
  };

  const recordEvent = async (row: EntityRow) => {
    try {
      await saveEntity(EVENT_KIND, row, props.novelId);
    } catch (error) {
      console.error('Error saving timeline event from location', error);
      showToast('Error al guardar el evento histórico', 'error');
      return;
    }
    setEvent(null);
    await props.onDataUpdate();
    showToast('Evento histórico añadido correctamente', 'success');
  };

  return (
    <div className="wb-page" data-testid="locations-page">
      <PageHead
        onBack={props.onBack}
        title="Mundo & Ubicaciones"
        subtitle="Geografía, lugares y escenarios de tu historia."
        createLabel="Nueva Ubicación"
        createIcon={<Plus size={18} aria-hidden />}
        onCreate={() => setSheet({ key: Date.now(), record: { novel_id: props.novelId, type: DEFAULT_LOCATION_TYPE } })}
      />
      <div className="toolbar glass">
        <SearchBox placeholder="Buscar reino, sector, ciudad..." value={search} onChange={setSearch} />
        <div className="wb-counters">
          <span className="wb-counter">
            Mapeados <strong data-testid="mapped-count">{rows.length}</strong>
          </span>
          <span className="wb-counter">
            Detalle Global <strong>{detail}%</strong>
            <span className="wb-bar">
              <span style={{ width: `${detail}%` }} />
            </span>
          </span>
        </div>
      </div>
      {matching.length === 0 ? <p className="cs-empty">No hay ubicaciones registradas aún.</p> : null}
      <div className="wb-card-grid">
        {shown.map((row) => (
          <LocationCard
            key={String(row.id)}
            row={row}
            parent={findById(rows, row.parent_id)}
            novel={findById(props.allNovels, row.novel_id)}
            onOpen={() => setSheet({ key: Date.now(), record: row })}
            onDelete={() => confirmDelete(row)}
          />
        ))}
      </div>
      {more}
      {sheet ? (
        <LocationSheet
          key={sheet.key}
          record={sheet.record}
          tab={tab}
          onTab={setTab}
          onClose={() => setSheet(null)}
          onSave={(row) =>
            void save(row).then((stored) => {
              if (stored) setSheet(null);
            })
          }
          allNovels={props.allNovels}
          locations={rows}
          cultures={props.cultures}
          factions={props.factions}
          characters={props.characters}
          events={props.events}
          worldMap={uploadedMap ?? worldMapOf(props.allNovels)}
          onUploadMap={uploadMap}
          onRecordEvent={(location) => setEvent({ key: Date.now(), record: { novel_id: props.novelId, metadata: { locations: [location] } } })}
        />
      ) : null}
      {event ? (
        <EventEditor
          key={event.key}
          record={event.record}
          allNovels={props.allNovels}
          locations={rows}
          factions={props.factions}
          characters={props.characters}
          onClose={() => setEvent(null)}
          onSave={(row) => void recordEvent(row)}
        />
      ) : null}
    </div>
  );
}

interface LocationCardProps {
  row: EntityRow;
  parent: EntityRow | undefined;
  novel: NovelRow | undefined;
  onOpen(): void;
  onDelete(): void;
}

function LocationCard({ row, parent, novel, onOpen, onDelete }: LocationCardProps) {
  const score = detailScore(row);
  const meta = locationMeta(row);
  const population = radarOf(readMetadata(row.metadata)).population;
  const saga = text(novel?.saga);
  return (
    <div className="wb-card glass" role="button" tabIndex={0} data-testid="location-card" onClick={onOpen} onKeyDown={(key) => key.key === 'Enter' && onOpen()}>
      <div className="wb-card-image">
        {text(row.image) ? <LocalImage src={text(row.image)} alt="" /> : <MapPin size={36} aria-hidden />}
        <span className="wb-card-corner is-left">
          {parent ? <span className="badge">{text(parent.name)}</span> : null}
          <span className={`badge ${scoreTone(score)}`}>Detalle: {score}%</span>
        </span>
        <span className="wb-card-corner is-right">
          <span className="badge">{text(row.type)}</span>
        </span>
      </div>
      <h3 className="card-title">{text(row.name)}</h3>
      <span className="badge">{text(pathValue(meta, 'geography.climate')) || 'Clima Desconocido'}</span>
      <p className="muted small wb-clamp-2">{text(row.description) || 'Nadie ha cartografiado este sector todavía...'}</p>
      <span className="cs-slider-head">
        <span className="field-label">Densidad de Población</span>
        <span className="cs-slider-value">{population}%</span>
      </span>
      <span className="wb-bar">
        <span style={{ width: `${population}%` }} />
      </span>
      {saga ? <span className="badge badge-saga">Saga: {saga}</span> : null}
      <button
        type="button"
        className="icon-button wb-bin"
        aria-label={`Eliminar ${text(row.name)}`}
        onClick={(click) => {
          click.stopPropagation();
          onDelete();
        }}
      >
        <Trash2 size={15} />
      </button>
    </div>
  );
}
