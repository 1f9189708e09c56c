import { Globe2, MapPin, Plus, Shield, User } from 'lucide-react';
import { analyzeLocation } from '../../ai/analyses';
import type { CustomAttribute } from '../../characters/types';
import { LocalImage } from '../../images/useLocalImage';
import type { SheetHandlers } from '../lore/LoreList';
import { useLoreSheet } from '../lore/useLoreSheet';
import { AttributeList } from '../sheet/AttributeList';
import { EntitySheet, useEntityAnalysis, useEntryPrompt } from '../sheet/EntitySheet';
import { EntryList, entriesOf } from '../sheet/EntryList';
import { ImagePicker } from '../sheet/ImagePicker';
import {
  findById,
  projectLine,
  text,
  textList,
  type EntityRow,
  type Id,
  type NamedRow,
  type NovelRow,
  withCurrent,
} from '../sheet/records';
import { TagField } from '../sheet/TagField';
import {
  ACCESSIBILITY,
  COSMIC_TYPES,
  DEFAULT_COLOR_HEX,
  LOCATION_TYPES,
  RADAR,
  RADAR_PRESETS,
  TAGS,
  WEALTH_LEVELS,
  accentColour,
  eventsAt,
  locationMetaFrom,
  parentChoices,
  radarDescription,
  radarOf,
  residentsOf,
  worldDensity,
  type TagFieldOptions,
} from './locations';
import { WorldMap } from './WorldMap';

export const LOCATION_TABS = [
  { id: 'overview', label: 'Resumen' },
  { id: 'geography', label: 'Geografía' },
  { id: 'society', label: 'Sociedad' },
  { id: 'history', label: 'Historia y Trasfondo' },
  { id: 'attributes', label: 'Atributos' },
  { id: 'notes', label: 'Notas' },
] as const;

export interface LocationSheetProps extends SheetHandlers {
  allNovels: readonly NovelRow[];
  locations: readonly EntityRow[];
  cultures: readonly NamedRow[];
  factions: readonly NamedRow[];
  characters: readonly NamedRow[];
  events: readonly NamedRow[];
  worldMap: string | null;
  onUploadMap(dataUrl: string, home: Id | null): Promise<void>;
  onRecordEvent(location: Id): void;
}

const idOrNull = (value: string): number | null => (value === '' ? null : Number(value));

/** The location sheet: six tabs over a working copy, stored by "Sincronizar Atlas". */
export function LocationSheet(props: LocationSheetProps) {
  // The picture is kept in the row as the cropped image itself.
  const sheet = useLoreSheet({
    record: props.record,
    allNovels: props.allNovels,
    metaFrom: locationMetaFrom,
    parseLog: 'Error parsing location metadata',
    nameless: 'La ubicación debe tener un nombre.',
    onSave: props.onSave,
  });
  const { row, setRow, meta, linked, get, set, textArea } = sheet;
  const prompt = useEntryPrompt();
  const accent = accentColour(meta, props.factions);
  const analysis = useEntityAnalysis(
    () => analyzeLocation({ name: text(row.name), type: text(row.type), description: text(row.description), metadata: { ...meta, secondary_novels: linked } }),
    {
      title: 'Diagnóstico Geográfico de IA',
      risks: 'Inmersión Sensorial Sugerida',
      suggestions: 'Conflictos y Oportunidades',
      success: 'Análisis geográfico completado.',
      failure: 'Error al analizar el lugar.',
    },
  );

  const tagField = (field: TagFieldOptions) => (
    <TagField key={field.path} label={field.label} value={get(field.path)} onChange={(value) => set(field.path, value)} placeholder={field.placeholder} suggestions={field.suggestions} />
  );
  const textList_ = (path: string) => textList(get(path));
  const sovereign = findById(props.factions, get('society.faction_id'));
  const radar = radarOf(meta);
  const density = worldDensity(row.name, row.type, meta);
  const pin = typeof get('geography.map_x') === 'number' ? { x: get('geography.map_x') as number, y: Number(get('geography.map_y') ?? 0) } : null;

  const stringList = (path: string, empty: string, add: () => void, addLabel = '[+] Añadir') => (
    <>
      <button type="button" className="link-button small" onClick={add}>
        {addLabel}
      </button>
      <div className="cs-chip-row">
        {textList_(path).length === 0 ? <span className="muted small">{empty}</span> : null}
        {textList_(path).map((entry, index) => (
          <span key={`${index}-${entry}`} className="cs-tag">
            {entry}
            <button type="button" aria-label={`Quitar ${entry}`} onClick={() => set(path, textList_(path).filter((_, at) => at !== index))}>
              ×
            </button>
          </span>
        ))}
      </div>
    </>
  );

  const overview = (
    <div className="cs-stack">
      <div className="wb-two-columns">
        <div className="cs-panel glass">
          <h3 className="cs-panel-title">Referencia Visual</h3>
          <ImagePicker
            image={text(row.image)}
            placeholder="Subir Visual"
            cropTitle="Mapeo Visual"
            aspect={16 / 9}
            testId="location-image"
            onCropped={(dataUrl) => setRow((current) => ({ ...current, image: dataUrl }))}
          />
        </div>
        <div className="cs-panel glass">
          <h3 className="cs-panel-title">Descriptor de Clase</h3>
          <label className="cs-field">
            <span className="field-label">Tipo de Ubicación</span>
            <select className="field" value={text(row.type)} onChange={(event) => setRow({ ...row, type: event.target.value })}>
              {withCurrent(LOCATION_TYPES, text(row.type)).map((type) => (
                <option key={type}>{type}</option>
              ))}
            </select>
          </label>
          <div className="cs-field">
            <span className="field-label">Accesibilidad</span>
            <div className="cs-choices" role="group" aria-label="Accesibilidad">
              {ACCESSIBILITY.map((level) => (
                <button key={level} type="button" className={`cs-choice ${get('society.accessibility') === level ? 'is-active' : ''}`} aria-pressed={get('society.accessibility') === level} onClick={() => set('society.accessibility', level)}>
                  {level}
                </button>
              ))}
            </div>
          </div>
          <label className="cs-field">
            <span className="field-label">Ubicación Padre</span>
            <select className="field" value={row.parent_id === null || row.parent_id === undefined ? '' : String(row.parent_id)} onChange={(event) => setRow({ ...row, parent_id: idOrNull(event.target.value) })}>
              <option value="">-- Nivel Superior --</option>
              {parentChoices(props.locations, row.id).map((location) => (
                <option key={String(location.id)} value={String(location.id)}>
                  {text(location.name)}
                </option>
              ))}
            </select>
          </label>
        </div>
      </div>
      <section className="cs-panel glass">
        <h3 className="cs-panel-title">Resumen General</h3>
        <textarea className="field cs-textarea" rows={5} aria-label="Resumen General" placeholder="Describe el ambiente, el olor del aire, la sensación de estar aquí..." value={text(row.description)} onChange={(event) => setRow({ ...row, description: event.target.value })} />
      </section>
      {sheet.projects(
        'Vincula esta ubicación a múltiples libros para mantener la coherencia geográfica. Los cambios se reflejarán en todos los proyectos seleccionados.',
        'Participación en Saga',
      )}
      <section className="cs-panel glass">
        <h3 className="cs-panel-title">Coordenadas del Sector</h3>
        <input className="field" aria-label="Coordenadas del Sector" placeholder="Ej: Sector 7, Sector X..." value={text(get('technical.coordinates'))} onChange={(event) => set('technical.coordinates', event.target.value)} />
      </section>
      {sovereign ? (
        <section className="cs-panel glass" data-testid="protection">
          <h3 className="cs-panel-title">
            <Shield size={16} aria-hidden /> Bajo la protección de
          </h3>
          <strong>{text(sovereign.name)}</strong>
          {text(sovereign.motto) ? <p className="muted">"{text(sovereign.motto)}"</p> : null}
        </section>
      ) : null}
    </div>
  );

  const geography = (
    <div className="cs-stack">
      <section className="cs-panel glass">
        <div className="cs-choices" role="group" aria-label="Preajustes">
          {RADAR_PRESETS.map(([name, values]) => (
            <button key={name} type="button" className="cs-choice" onClick={() => set('geography.resources_radar', { ...values })}>
              {name}
            </button>
          ))}
        </div>
        <p className="wb-density">
          <Globe2 size={16} aria-hidden className={density > 80 ? 'score-high' : ''} /> Densidad de Mundo: <strong>{density}%</strong>
        </p>
      </section>
      <div className="wb-two-columns">
        {RADAR.map(([key, label, descriptions]) => (
          <label key={key} className={`cs-panel glass cs-field ${radar[key] > 80 ? 'is-high' : ''}`}>
            <span className="cs-slider-head">
              <span className="field-label">{label}</span>
              <span className="cs-slider-value">{radar[key]}%</span>
            </span>
            <input type="range" min={0} max={100} step={1} value={radar[key]} onChange={(event) => set('geography.resources_radar', { ...radar, [key]: Number(event.target.value) })} />
            <span className="muted small">{radarDescription(descriptions, radar[key])}</span>
          </label>
        ))}
      </div>
      <section className="cs-panel glass">
        <h3 className="cs-panel-title">Atmósfera Sensorial (Anclajes)</h3>
        <div className="wb-two-columns">
          <label className="cs-field">
            <span className="field-label">Olfato / Clima</span>
            <input className="field" placeholder="Ej: Ozono y metal..." value={text(get('geography.sensory.scent'))} onChange={(event) => set('geography.sensory.scent', event.target.value)} />
          </label>
          <label className="cs-field">
            <span className="field-label">Paisaje Sonoro</span>
            <input className="field" placeholder="Ej: Murmullo constante..." value={text(get('geography.sensory.sound'))} onChange={(event) => set('geography.sensory.sound', event.target.value)} />
          </label>
        </div>
        <div className="cs-field">
          <span className="field-label">Color Key & Tonos Visuales Dominantes</span>
          <div className="wb-list-row">
            <input type="color" aria-label="Color dominante" value={text(get('geography.sensory.color_hex')) || DEFAULT_COLOR_HEX} onChange={(event) => set('geography.sensory.color_hex', event.target.value)} />
            <textarea className="field cs-textarea" rows={2} aria-label="Tonos Visuales" placeholder="Describe los matices, luces y sombras que definen visualmente este lugar..." value={text(get('geography.sensory.colors'))} onChange={(event) => set('geography.sensory.colors', event.target.value)} />
          </div>
        </div>
      </section>
      <div className="wb-two-columns">
        <section className="cs-panel glass">
          <h3 className="cs-panel-title">Naturaleza & Ecosistema</h3>
          {tagField(TAGS.flora)}
          {tagField(TAGS.fauna)}
        </section>
        <section className="cs-panel glass">
          <h3 className="cs-panel-title">Bioma & Fenómenos</h3>
          {tagField(TAGS.climate)}
          {tagField(TAGS.terrain)}
          {tagField(TAGS.atmosphere)}
          {tagField(TAGS.gravity)}
        </section>
      </div>
      {COSMIC_TYPES.includes(text(row.type)) ? (
        <section className="cs-panel glass">
          <h3 className="cs-panel-title">Leyes de la Realidad</h3>
          <p className="muted small">Condiciones físicas o místicas globales que definen esta ubicación.</p>
          <textarea className="field cs-textarea" rows={3} aria-label="Leyes de la Realidad" placeholder="Ej: La magia no funciona aquí, Gravedad inversa en los polos..." value={text(get('society.reality_laws'))} onChange={(event) => set('society.reality_laws', event.target.value)} />
        </section>
      ) : null}
      <WorldMap
        stored={props.worldMap}
        pin={pin}
        onPin={(point) => {
          set('geography.map_x', point.x);
          set('geography.map_y', point.y);
        }}
        onUpload={(dataUrl) => props.onUploadMap(dataUrl, row.novel_id ?? null)}
      />
    </div>
  );

  const residents = residentsOf(props.characters, row.id);
  const society = (
    <div className="cs-stack">
      <section className="cs-panel glass">
        <h3 className="cs-panel-title">Estructura Social</h3>
        {tagField(TAGS.population)}
        {tagField(TAGS.government)}
        <div className="wb-two-columns">
          <label className="cs-field">
            <span className="field-label">Cultura Dominante</span>
            <select className="field" value={text(get('society.culture_id'))} onChange={(event) => set('society.culture_id', idOrNull(event.target.value))}>
              <option value="">-- N/A --</option>
              {props.cultures.map((culture) => (
                <option key={String(culture.id)} value={String(culture.id)}>
                  {text(culture.name)}
                </option>
              ))}
            </select>
          </label>
          <label className="cs-field">
            <span className="field-label">Soberanía</span>
            <select className="field" value={text(get('society.faction_id'))} onChange={(event) => set('society.faction_id', idOrNull(event.target.value))}>
              <option value="">-- Neutral --</option>
              {props.factions.map((faction) => (
                <option key={String(faction.id)} value={String(faction.id)}>
                  {text(faction.name)}
                </option>
              ))}
            </select>
          </label>
        </div>
      </section>
      <div className="wb-two-columns">
        <section className="cs-panel glass">
          <h3 className="cs-panel-title">Leyes & Tradiciones</h3>
          {stringList('society.customs', 'No hay tradiciones registradas.', () =>
            prompt('Nueva Tradición', '¿Qué costumbre o ley define a este pueblo?', 'Ej: Silencio al atardecer, Ofrendas...', (value) => set('society.customs', [...textList_('society.customs'), value])),
          )}
        </section>
        <section className="cs-panel glass">
          <h3 className="cs-panel-title">Artículos Prohibidos</h3>
          {stringList('society.illegal_items', 'No hay restricciones registradas.', () =>
            prompt('Añadir Prohibición', '¿Qué objeto o actividad está prohibida en este lugar?', 'Ej: Armas de fuego, Magia de sangre...', (value) => set('society.illegal_items', [...textList_('society.illegal_items'), value])),
          )}
        </section>
      </div>
      <section className="cs-panel glass">
        <h3 className="cs-panel-title">Economía & Comercio</h3>
        <label className="cs-field">
          <span className="field-label">Nivel de Riqueza</span>
          <select className="field" value={text(get('society.wealth_level'))} onChange={(event) => set('society.wealth_level', event.target.value)}>
            {WEALTH_LEVELS.map(([value, label]) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
        </label>
        {tagField(TAGS.trade)}
        {textArea('Exportaciones & Recursos Clave', 'society.resources', 'Describe los materiales, tecnología o servicios que este lugar ofrece al mundo...', 3)}
      </section>
      <section className="cs-panel glass" data-testid="census">
        <h3 className="cs-panel-title">
          Censo de Habitantes <span className="badge">{residents.length} Residentes</span>
        </h3>
        {residents.length === 0 ? (
          <div className="cs-empty">
            <p>No hay personajes vinculados</p>
            <p>Asigna una ubicación desde la ficha de personaje</p>
          </div>
        ) : (
          <div className="wb-tiles">
            {residents.map((character) => (
              <div key={String(character.id)} className="wb-tile glass">
                {text(character.image) ? <LocalImage src={text(character.image)} alt="" /> : <User size={20} aria-hidden />}
                <span>
                  <strong>{text(character.name)}</strong>
                  <br />
                  <span className="muted small">{text(character.role) || 'Habitante'}</span>
                </span>
              </div>
            ))}
          </div>
        )}
      </section>
    </div>
  );

  const milestones = entriesOf(get('lore.milestones'));
  const pois = entriesOf(get('lore.pois'));
  const recorded = eventsAt(props.events, row.id);
  const history = (
    <div className="cs-stack">
      <div className="wb-two-columns">
        <section className="cs-panel glass">
          <h3 className="cs-panel-title">Hitos Históricos</h3>
          <EntryList
            entries={milestones}
            onChange={(next) => set('lore.milestones', next)}
            addLabel="[+] Añadir"
            onAdd={() =>
              prompt('Nuevo Hito', '¿Qué evento marcó la historia de este lugar?', 'Ej: La gran inundación, Fundación...', (value) =>
                set('lore.milestones', [...milestones, { id: Date.now(), event: value, date: 'Desconocido' }]),
              )
            }
            empty="Sin hitos registrados"
            keyOf={(entry) => String(entry.id)}
            nameOf={(entry) => text(entry.event)}
          >
            {({ entry, edit, bin }) => (
              <>
                <span className="wb-grow">{text(entry.event)}</span>
                <input className="field" aria-label="Época" placeholder="Época / Año..." value={text(entry.date)} onChange={(event) => edit({ date: event.target.value })} />
                {bin}
              </>
            )}
          </EntryList>
        </section>
        <section className="cs-panel glass">
          <h3 className="cs-panel-title">Puntos de Interés</h3>
          <EntryList
            entries={pois}
            onChange={(next) => set('lore.pois', next)}
            addLabel="[+] Añadir"
            onAdd={() =>
              prompt('Nueva Sub-ubicación', 'Añade un edificio, bar, laboratorio o punto clave dentro de este lugar.', 'Nombre del POI...', (value) =>
                set('lore.pois', [...pois, { id: Date.now(), name: value, description: '' }]),
              )
            }
            keyOf={(entry) => String(entry.id)}
            rowClass="cs-stack"
          >
            {({ entry, edit, bin }) => (
              <>
                <div className="wb-list-row">
                  <input className="field" aria-label="Nombre del punto" value={text(entry.name)} onChange={(event) => edit({ name: event.target.value })} />
                  {bin}
                </div>
                <input className="field" aria-label="Descripción del punto" placeholder="Breve descripción..." value={text(entry.description)} onChange={(event) => edit({ description: event.target.value })} />
              </>
            )}
          </EntryList>
        </section>
      </div>
      <section className="cs-panel glass">
        <div className="wb-list-row">
          <h3 className="cs-panel-title wb-grow">Crónicas & Legado</h3>
          <button
            type="button"
            className="button button-ghost button-small"
            disabled={row.id === undefined}
            title={row.id === undefined ? 'Guarda la ubicación antes de registrar eventos' : undefined}
            onClick={() => row.id !== undefined && props.onRecordEvent(row.id)}
          >
            <Plus size={14} aria-hidden /> Añadir al Eje Temporal
          </button>
        </div>
        <h4 className="field-label">Eventos Históricos Registrados</h4>
        <div className="cs-stack" data-testid="location-events">
          {recorded.map((event) => (
            <div key={String(event.id)} className="wb-tile glass">
              <span>
                <span className="muted small">{text(event.event_date) || 'Fecha Indeterminada'}</span> <span className="badge">Evento</span>
                <br />
                <strong>{text(event.title)}</strong>
                {text(event.description) ? <p className="muted small">"{text(event.description)}"</p> : null}
              </span>
            </div>
          ))}
        </div>
        {textArea('Notas de Trasfondo & Secretos', 'lore.historical_context', 'Escribe la historia profunda, leyendas olvidadas o secretos que solo el narrador conoce...')}
      </section>
      <section className="cs-panel glass">
        <h3 className="cs-panel-title">Conflictos & Tensiones Actuales</h3>
        {stringList(
          'lore.routes',
          'No hay rutas registradas.',
          () =>
            prompt(
              'Añadir Ruta de Comercio/Conflicto',
              'Define una ruta hacia otro lugar, indicando su estado (comercial, asediada, etc).',
              'Ej: Ruta de la Seda (Comercial), Paso del Norte (Bloqueado)...',
              (value) => set('lore.routes', [...textList_('lore.routes'), value]),
            ),
          '[+] Añadir Ruta',
        )}
        {textArea('Descripción de Conflictos', 'lore.conflicts', 'Describe las luchas por el control, tensiones entre facciones o peligros de los caminos...')}
      </section>
    </div>
  );

  const attributes = (
    <AttributeList
      title="Atributos Personalizados"
      addLabel="Añadir Atributo"
      namePlaceholder="Nombre (ej: Religión)..."
      valuePlaceholder="Valor..."
      empty={['Sin atributos extendidos', 'Personaliza esta ficha con campos únicos para tu mundo']}
      attributes={meta.customAttributes as CustomAttribute[]}
      onChange={(list) => set('customAttributes', list)}
    />
  );

  const notes = sheet.notes('Notas Internas', 'Apuntes rápidos, ideas para escenas en este lugar, secretos de trama...');

  const bodies: Record<string, React.ReactNode> = { overview, geography, society, history, attributes, notes };
  const frame = sheet.frame(props, LOCATION_TABS);
  return (
    <EntitySheet
      testId="location-sheet"
      {...frame}
      accent={accent}
      icon={<MapPin size={28} aria-hidden />}
      project={projectLine(props.allNovels, row.novel_id, 'SIN ASIGNAR')}
      subtitle="Geo-Constructor 3.0"
      tabGroup="Expediente Polar"
      namePlaceholder="Nombre del Lugar"
      identity={
        <>
          <span className="wb-type-label">{text(row.type) || 'Desconocido'}</span>
          <span>Coordenadas: {text(get('technical.coordinates')) || 'No asignadas'}</span>
        </>
      }
      analysis={analysis}
      saveLabel="Sincronizar Atlas"
    >
      {bodies[frame.tab]}
    </EntitySheet>
  );
}
