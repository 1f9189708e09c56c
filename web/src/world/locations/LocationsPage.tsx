import { MapPin } from 'lucide-react';
import { useMemo, useState } from 'react';
import { useModals } from '../../ui/services/ModalProvider';
import { LoreList, typeChip } from '../lore/LoreList';
import { saveEntity } from '../sheet/entityStore';
import { findById, includesText, pathValue, readMetadata, text, type EntityRow, type Id, type NamedRow, type NovelRow, type StoredRow } from '../sheet/records';
import type { ModulePageInputs, ModuleTexts } from '../sheet/useModulePage';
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
  const [event, setEvent] = useState<{ key: number; record: EntityRow } | null>(null);
  const [uploadedMap, setUploadedMap] = useState<string | null>(null);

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
    <LoreList
      inputs={props}
      kind={LOCATION_KIND}
      texts={TEXTS}
      testId="locations-page"
      title="Mundo & Ubicaciones"
      subtitle="Geografía, lugares y escenarios de tu historia."
      createLabel="Nueva Ubicación"
      newRecord={(novelId) => ({ novel_id: novelId, type: DEFAULT_LOCATION_TYPE })}
      searchPlaceholder="Buscar reino, sector, ciudad..."
      matches={(row, search) => includesText(row.name, search)}
      counters={(rows) => <Counters rows={rows} />}
      empty="No hay ubicaciones registradas aún."
      firstTab="overview"
      cardTestId="location-card"
      chips={(row, rows) => {
        const parent = findById(rows, row.parent_id);
        const score = detailScore(row);
        return (
          <>
            {parent ? <span className="badge">{text(parent.name)}</span> : null}
            <span className={`badge ${scoreTone(score)}`}>Detalle: {score}%</span>
          </>
        );
      }}
      placeholder={() => <MapPin size={36} aria-hidden />}
      corner={(row) => typeChip(row.type)}
      card={(row) => <LocationCard row={row} novel={findById(props.allNovels, row.novel_id)} />}
      sheet={(handlers, rows) => (
        <LocationSheet
          {...handlers}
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
      )}
      after={(rows) =>
        event ? (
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
        ) : null
      }
    />
  );
}

/** The count of places and how fully the world is described. */
function Counters({ rows }: { rows: readonly StoredRow[] }) {
  const detail = useMemo(() => globalDetail(rows), [rows]);
  return (
    <>
      <span className="wb-counter">
        Mapeados <strong data-testid="mapped-count">{rows.length}</strong>
      </span>
      <span className="wb-counter">
        Detalle Global <strong>{detail}%</strong>
        <span className="wb-bar">
          <span style={{ width: `${detail}%` }} />
        </span>
      </span>
    </>
  );
}

/** A place's lines below its card's title. */
function LocationCard({ row, novel }: { row: EntityRow; novel: NovelRow | undefined }) {
  const meta = locationMeta(row);
  const population = radarOf(readMetadata(row.metadata)).population;
  const saga = text(novel?.saga);
  return (
    <>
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
    </>
  );
}
