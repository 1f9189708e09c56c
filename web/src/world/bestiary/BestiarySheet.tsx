import { Bug, Flame, Leaf, Upload } from 'lucide-react';
import type { ReactNode } from 'react';
import { analyzeCreature } from '../../ai/analyses';
import { saveCharacterImage } from '../../images/images';
import type { SheetHandlers } from '../lore/LoreList';
import { useLoreSheet, type SheetPicture } from '../lore/useLoreSheet';
import { EntityPicker } from '../sheet/EntityPicker';
import { EntitySheet, useEntityAnalysis } from '../sheet/EntitySheet';
import { idList, text, type NovelRow, type StoredRow } from '../sheet/records';
import { BEHAVIOURS, SOCIAL_STRUCTURES, SPECIES_TYPES, behavioursOf, creatureMetaFrom, isPlant, threatTone, toggleBehaviour, withDerivedCard } from './bestiary';
import './bestiary.css';

export const BESTIARY_TABS = [
  { id: 'biology', label: 'Fisiología' },
  { id: 'ecology', label: 'Hábitat & Dieta' },
  { id: 'abilities', label: 'Habilidades & Peligro' },
  { id: 'lore', label: 'Mitos & Usos' },
  { id: 'notes', label: 'Notas de Campo' },
] as const;

const TONE_COLOURS = { green: '#22c55e', amber: '#f59e0b', red: '#ef4444', crimson: '#ff0000' } as const;

export const speciesIcon = (type: unknown, size: number): ReactNode => (isPlant(type) ? <Leaf size={size} aria-label="Planta" /> : <Bug size={size} aria-label="Criatura" />);

export interface BestiarySheetProps extends SheetHandlers {
  allNovels: readonly NovelRow[];
  locations: readonly StoredRow[];
}

const picture: SheetPicture = {
  baseName: (id) => `beast_${id !== undefined ? String(id) : Date.now()}`,
  store: saveCharacterImage,
  fallbackFolder: 'global',
  cropTitle: 'Imagen de la Especie',
  aspect: 1,
  placeholder: <Upload size={20} aria-hidden />,
  className: 'wb-header-image',
  testId: 'creature-image',
};

/** The species sheet: five tabs over a working copy, stored by "Guardar Registro". */
export function BestiarySheet(props: BestiarySheetProps) {
  const sheet = useLoreSheet({
    record: props.record,
    allNovels: props.allNovels,
    metaFrom: creatureMetaFrom,
    parseLog: 'Error parsing bestiary metadata',
    nameless: 'La entrada necesita un nombre.',
    picture,
    beforeSave: (row, meta) => withDerivedCard(row, meta, props.locations),
    onSave: props.onSave,
  });
  const { row, setRow, meta, get, set, field, textArea } = sheet;
  const threat = Number(get('abilities.threat_score')) || 1;
  const tone = TONE_COLOURS[threatTone(threat)];
  const analysis = useEntityAnalysis(
    () =>
      analyzeCreature({
        name: text(row.name),
        type: text(row.species_type),
        description: text(row.description),
        biology: meta.biology,
        ecology: meta.ecology,
        abilities: meta.abilities,
      }),
    {
      title: ' Análisis de Especie',
      risks: 'Riesgos Evolutivos',
      suggestions: 'Adaptaciones Sugeridas',
      success: 'Análisis biológico completado.',
      failure: 'Error al analizar la criatura.',
    },
  );

  const behaviours = behavioursOf(get('ecology.domestication'));
  const biology = (
    <div className="cs-stack">
      <section className="cs-panel glass">
        <label className="cs-field">
          <span className="field-label">Descripción General</span>
          <textarea className="field cs-textarea" rows={5} placeholder="Escribe las características físicas más notables..." value={text(row.description)} onChange={(event) => setRow({ ...row, description: event.target.value })} />
        </label>
        <div className="wb-two-columns">
          {field('Tamaño / Dimensiones', 'biology.size', 'Ej: 2 metros, Tamaño de un perro...')}
          {field('Longevidad', 'biology.lifespan', 'Ej: 50 años, Inmortal...')}
        </div>
        {sheet.choice('Estructura Social', 'biology.social_structure', SOCIAL_STRUCTURES)}
        <span className="field-label">Comportamiento y Vínculo</span>
        <div className="cs-chip-row" data-testid="behaviours">
          {BEHAVIOURS.map((word) => {
            const on = behaviours.includes(word);
            return (
              <button key={word} type="button" className={`wb-tile glass ${on ? 'is-on' : ''}`} aria-pressed={on} onClick={() => set('ecology.domestication', toggleBehaviour(get('ecology.domestication'), word))}>
                {word}
              </button>
            );
          })}
        </div>
        {textArea('Rasgos Biológicos Únicos', 'biology.physical_traits', 'Pelaje ignífugo, glándulas de veneno, visión térmica...')}
      </section>
      {sheet.projects('Vincula esta especie a múltiples dimensiones literarias. Los cambios se sincronizarán en todos los libros seleccionados.')}
    </div>
  );

  const ecology = (
    <section className="cs-panel glass">
      <h3 className="cs-panel-title"> Entorno Natural</h3>
      <EntityPicker
        label="Distribución Geográfica"
        list={props.locations}
        chosen={idList(get('ecology.locations'))}
        onChange={(ids) => set('ecology.locations', ids)}
        searchPlaceholder="Buscar zona, ecosistema o región..."
        noMatch="No se encontraron resultados"
        none="No hay zonas asignadas..."
        testId="creature-locations"
      />
      {textArea('Descripción del Micro-Clima / Hábitat', 'ecology.habitat_notes', 'Bosques profundos, fondos marinos, volcanes activos...')}
      <div className="wb-two-columns">
        {field('Dieta', 'ecology.diet', 'Carnívoro, fotosíntesis...')}
        {field('Rol en el Ecosistema', 'ecology.role', 'Ápex depredador, polinizador...')}
      </div>
    </section>
  );

  const abilities = (
    <div className="cs-stack">
      <section className="cs-panel glass wb-threat" style={{ borderColor: tone, background: `color-mix(in srgb, ${tone} 10%, transparent)` }} data-testid="threat">
        <span className="cs-slider-head">
          <span className="field-label">
            <Flame size={16} className={threat > 80 ? 'wb-pulse' : ''} aria-hidden color={tone} /> Nivel de Amenaza Térmico
          </span>
          <span className={`wb-threat-value ${threat > 85 ? 'is-glowing' : ''}`} style={{ color: tone }}>
            {threat}%
          </span>
        </span>
        <input type="range" min={1} max={100} step={1} aria-label="Nivel de Amenaza Térmico" value={threat} onChange={(event) => set('abilities.threat_score', Number(event.target.value))} />
        <div className="wb-list-row muted small">
          <span className="wb-grow">Inofensivo</span>
          <span className="wb-grow">Peligroso</span>
          <span>Clase S</span>
        </div>
      </section>
      <section className="cs-panel glass">
        {textArea('Habilidades Especiales', 'abilities.powers', 'Aliento gélido, camuflaje óptico, control mental...')}
        {textArea('Puntos Débiles', 'abilities.weaknesses', 'Sensibilidad al fuego, sonido de frecuencias altas...')}
      </section>
    </div>
  );

  const lore = (
    <section className="cs-panel glass">
      <h3 className="cs-panel-title"> Mitología y Utilidad</h3>
      {textArea('Origen o Leyenda', 'lore.origin', 'Mitos de creación, primer avistamiento...', 6)}
      {textArea('Productos y Recursos', 'lore.products', 'Pieles preciosas, ingredientes para pociones, madera resistente...', 6)}
    </section>
  );

  const notes = sheet.notes(' Notas de Investigación', 'Observaciones de campo, comportamientos erráticos, bocetos mentales...');
  const bodies: Record<string, ReactNode> = { biology, ecology, abilities, lore, notes };
  const frame = sheet.frame(props, BESTIARY_TABS);
  return (
    <EntitySheet
      testId="bestiary-sheet"
      {...frame}
      accent="#10b981"
      icon={speciesIcon(row.species_type, 28)}
      project={sheet.project('MUNDO: ', '')}
      subtitle="Registro de Especies"
      tabGroup="Navegación"
      namePlaceholder="Nombre de la Especie..."
      identity={sheet.typeSelect('Tipo de especie', SPECIES_TYPES, 'species_type')}
      extra={sheet.image}
      analysis={analysis}
      saveLabel="Guardar Registro"
    >
      {bodies[frame.tab]}
    </EntitySheet>
  );
}
