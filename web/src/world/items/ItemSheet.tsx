import { Box, Brain, Cpu, Droplets, Flame, Moon, Music, Mountain, Plus, Skull, Sparkles, Sun, Trash2, Wind, Heart } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { HexColorPicker } from 'react-colorful';
import { analyzeItem } from '../../ai/analyses';
import type { CustomAttribute } from '../../characters/types';
import { saveItemImage } from '../../images/images';
import { useModals } from '../../ui/services/ModalProvider';
import type { SheetHandlers } from '../lore/LoreList';
import { useLoreSheet, type SheetPicture } from '../lore/useLoreSheet';
import { AttributeList } from '../sheet/AttributeList';
import { EntitySheet, useEntityAnalysis } from '../sheet/EntitySheet';
import { EntryList, entriesOf } from '../sheet/EntryList';
import { SuperiorPicker } from '../sheet/SuperiorPicker';
import { idList, sameId, text, withCurrent, type Metadata, type NovelRow, type StoredRow } from '../sheet/records';
import './items.css';
import { ITEM_TYPES, RARITIES, RUNE_SYMBOLS, glowShadow, itemMetaFrom, linkedSubtitle, makesCycle, rarityStyle } from './items';

export const ITEM_TABS = [
  { id: 'overview', label: 'Resumen' },
  { id: 'properties', label: 'Propiedades' },
  { id: 'variations', label: 'Variaciones' },
  { id: 'components', label: 'Componentes / Armamento' },
  { id: 'lore', label: 'Trasfondo Histórico' },
  { id: 'technical', label: 'Especificaciones' },
  { id: 'attributes', label: 'Atributos' },
  { id: 'runes', label: 'Grabados & Runas' },
  { id: 'notes', label: 'Notas' },
] as const;

const RUNE_ICONS: Record<string, ReactNode> = {
  Ignis: <Flame size={18} />,
  Aqua: <Droplets size={18} />,
  Aer: <Wind size={18} />,
  Terra: <Mountain size={18} />,
  Lux: <Sun size={18} />,
  Umbra: <Moon size={18} />,
  Vita: <Heart size={18} />,
  Mortis: <Skull size={18} />,
  Mind: <Brain size={18} />,
  Tech: <Cpu size={18} />,
  Music: <Music size={18} />,
};
const runeIcon = (symbol: string): ReactNode => RUNE_ICONS[symbol] ?? <Sparkles size={18} />;

export function RarityChip({ rarity }: { rarity: unknown }) {
  const style = rarityStyle(rarity);
  return (
    <span className="badge wb-rarity" style={{ borderColor: style.colour, color: style.colour }} data-testid="rarity-chip">
      {style.label}
    </span>
  );
}

export interface ItemSheetProps extends SheetHandlers {
  allNovels: readonly NovelRow[];
  items: readonly StoredRow[];
  factions: readonly StoredRow[];
  locations: readonly StoredRow[];
}

const picture: SheetPicture = {
  baseName: (id) => (id !== undefined ? String(id) : `temp_${Date.now()}`),
  store: saveItemImage,
  fallbackFolder: 'uncategorized',
  cropTitle: 'Visual del Objeto',
  aspect: 1,
  placeholder: 'Subir Ilustración',
  className: 'is-square',
  testId: 'item-image',
};

type Entry = Metadata & { id: number };

/** The item sheet: nine tabs over a working copy, stored by "Guardar en Archivo". */
export function ItemSheet(props: ItemSheetProps) {
  const { showToast } = useModals();
  const sheet = useLoreSheet({
    record: props.record,
    allNovels: props.allNovels,
    metaFrom: itemMetaFrom,
    parseLog: 'Error parsing item metadata',
    nameless: 'El objeto debe tener un nombre.',
    picture,
    onSave: props.onSave,
  });
  const { row, setRow, meta, get, set, field, textArea } = sheet;
  const [picking, setPicking] = useState<number | null>(null);
  const rarity = rarityStyle(row.rarity);
  const unique = get('properties.is_unique') === true;
  const analysis = useEntityAnalysis(
    () => analyzeItem({ name: text(row.name), type: text(row.type), description: text(row.description), metadata: meta, rarity: text(row.rarity) }),
    {
      title: 'Análisis de Artefacto',
      risks: 'Propiedades Narrativas',
      suggestions: 'Sugerencias de Trama',
      success: 'Análisis del objeto completado.',
      failure: 'Error al analizar el objeto.',
    },
  );

  /** A list of entries edited in place by index; `fresh` makes a new one. */
  const list = (key: string) => {
    const current = entriesOf<Entry>(meta[key]);
    return {
      current,
      put: (next: Entry[]) => set(key, next),
      add: (fresh: Metadata) => set(key, [...current, { id: Date.now(), ...fresh }]),
      edit: (index: number, change: Metadata) => set(key, current.map((entry, at) => (at === index ? { ...entry, ...change } : entry))),
      remove: (index: number) => set(key, current.filter((_, at) => at !== index)),
    };
  };

  const overview = (
    <div className="cs-stack">
      <div className="wb-two-columns">
        <div className="wb-glow" style={{ boxShadow: glowShadow(row.rarity, unique) }}>
          {sheet.image}
        </div>
        <section className="cs-panel glass">
          <h3 className="cs-panel-title">Clasificación</h3>
          <label className="cs-field">
            <span className="field-label">Tipo</span>
            <select className="field" value={text(row.type)} onChange={(event) => setRow({ ...row, type: event.target.value })}>
              {withCurrent(ITEM_TYPES, text(row.type)).map((type) => (
                <option key={type}>{type}</option>
              ))}
            </select>
          </label>
          <label className="cs-field">
            <span className="field-label">Rareza</span>
            <select className="field" value={rarity.label} onChange={(event) => setRow({ ...row, rarity: event.target.value })}>
              {withCurrent(
                RARITIES.map(([name]) => name),
                rarity.label,
              ).map((name) => (
                <option key={name}>{name}</option>
              ))}
            </select>
          </label>
        </section>
      </div>
      <section className="cs-panel glass">
        <h3 className="cs-panel-title">Descripción General</h3>
        <textarea className="field cs-textarea" rows={5} aria-label="Descripción General" placeholder="Describe el objeto, su forma, textura y aura..." value={text(row.description)} onChange={(event) => setRow({ ...row, description: event.target.value })} />
      </section>
      {sheet.projects('Vincula este artefacto a otros libros de la saga para evitar duplicados. Aparecerá en el inventario de cada proyecto seleccionado.')}
      <p className="muted small">Elemento compartido</p>
      <section className="cs-panel glass">
        <h3 className="cs-panel-title">Fabricante / Origen</h3>
        {field('Origen Principal (Texto)', 'lore.creator', 'Cualquier organización o creador...')}
        <h4 className="field-label"> Superior / Pertenece a...</h4>
        <SuperiorPicker
          row={row}
          kinds={[
            ['faction', 'Facción'],
            ['item', 'Objeto'],
            ['location', 'Ubicación'],
          ]}
          lists={{ faction: props.factions, item: props.items.filter((item) => !sameId(item.id, row.id)), location: props.locations }}
          onChange={(change) => setRow({ ...row, ...change })}
        />
        <p className="muted small">Ej: Un vehículo que pertenece a un ejército, o una joya que pertenece a una colección.</p>
      </section>
    </div>
  );

  const abilities = list('abilities');
  const properties = (
    <div className="cs-stack">
      <section className="cs-panel glass">
        <h3 className="cs-panel-title"> Atributos Físicos</h3>
        <div className="wb-two-columns">
          {field('Material', 'properties.material', 'Vibranium, Acero Valyrio...')}
          {field('Peso', 'properties.weight', '2.5kg, Ligero...')}
          {field('Valor', 'properties.value', '1000 Créditos, Impagable...')}
          {field('Estado', 'properties.condition', 'Deteriorado, Nuevo, Antiguo...')}
        </div>
        <label className="cs-check">
          <input type="checkbox" checked={unique} onChange={(event) => set('properties.is_unique', event.target.checked)} /> Objeto Único
        </label>
        {unique ? null : field('Cantidad / Límite Existente', 'properties.quantity', 'Ej: 50 unidades, Ilimitado...')}
      </section>
      <section className="cs-panel glass" data-testid="abilities">
        <h3 className="cs-panel-title"> Habilidades</h3>
        <EntryList entries={abilities.current} onChange={abilities.put} addLabel="+ Añadir" onAdd={() => abilities.add({ name: 'Nueva Habilidad', effect: '' })} keyOf={(entry) => entry.id}>
          {({ entry, edit, bin }) => (
            <>
              <input className="field" aria-label="Nombre del efecto" placeholder="Nombre del efecto" value={text(entry.name)} onChange={(event) => edit({ name: event.target.value })} />
              <input className="field" aria-label="Efecto" placeholder="Descripción del efecto o poder..." value={text(entry.effect)} onChange={(event) => edit({ effect: event.target.value })} />
              {bin}
            </>
          )}
        </EntryList>
      </section>
    </div>
  );

  const variations = list('variations');
  const variationsTab = (
    <section className="cs-panel glass" data-testid="variations">
      <h3 className="cs-panel-title"> Variaciones del Modelo</h3>
      <EntryList
        entries={variations.current}
        onChange={variations.put}
        addLabel="+ Añadir Variante"
        onAdd={() => variations.add({ name: 'Variante A', description: '' })}
        empty="Define variantes (Ej: Mark I, Mark II, Prototipo...)"
        keyOf={(entry) => entry.id}
      >
        {({ entry, edit, bin }) => (
          <>
            <span className="wb-variant-image" aria-hidden>
              <Box size={20} />
            </span>
            <input className="field" aria-label="Nombre de la Variante" placeholder="Nombre de la Variante" value={text(entry.name)} onChange={(event) => edit({ name: event.target.value })} />
            <input className="field" aria-label="Diferencias" placeholder="Diferencias técnicas, estéticas..." value={text(entry.description)} onChange={(event) => edit({ description: event.target.value })} />
            {bin}
          </>
        )}
      </EntryList>
    </section>
  );

  const components = idList(meta.sub_items);
  const others = props.items.filter((item) => !sameId(item.id, row.id));
  const toggleComponent = (item: StoredRow) => {
    const on = components.some((id) => sameId(id, item.id));
    if (on) {
      set('sub_items', components.filter((id) => !sameId(id, item.id)));
      return;
    }
    // A component holding this item, directly or further down, would make the two contain each other.
    if (makesCycle(props.items, row.id, item.id)) {
      showToast(`${text(item.name)} ya contiene este objeto.`, 'error');
      return;
    }
    set('sub_items', [...components, item.id]);
  };
  const componentsTab = (
    <section className="cs-panel glass" data-testid="components">
      <h3 className="cs-panel-title"> Componentes / Armamento Integrado</h3>
      <p className="muted small">Selecciona otros objetos que forman parte de este artefacto o vehículo (Ej: Misiles para un avión, Núcleo para una armadura).</p>
      {props.items.length <= 1 ? <p className="muted small">Crea otros objetos primero para poder asignarlos como componentes.</p> : null}
      <div className="wb-tiles">
        {props.items.length <= 1
          ? null
          : others.map((item) => {
              const on = components.some((id) => sameId(id, item.id));
              return (
                <button key={String(item.id)} type="button" className={`wb-tile glass ${on ? 'is-on' : ''}`} aria-pressed={on} onClick={() => toggleComponent(item)}>
                  <span>
                    <strong>{text(item.name)}</strong>
                    <br />
                    <span className="muted small">{text(item.type)}</span>
                  </span>
                </button>
              );
            })}
      </div>
    </section>
  );

  const lore = (
    <section className="cs-panel glass">
      <h3 className="cs-panel-title"> Historia del Artefacto</h3>
      <div className="wb-two-columns">
        {field('Creador / Forjador', 'lore.creator')}
        {field('Antigüedad', 'lore.age')}
      </div>
      {textArea('Leyendas y Rumores', 'lore.legends', 'Se dice que este objeto fue hallado en...', 6)}
    </section>
  );

  const complexity = Number(text(get('technical.complexity'))) || 1;
  const technical = (
    <section className="cs-panel glass">
      <h3 className="cs-panel-title"> Especificaciones Técnicas</h3>
      <div className="wb-two-columns">
        {field('Dimensiones', 'technical.dimensions')}
        {field('Fuente de Energía', 'technical.energy_source')}
      </div>
      <label className="cs-field">
        <span className="cs-slider-head">
          <span className="field-label">Complejidad / Nivel</span>
          <span className="cs-slider-value">{complexity}</span>
        </span>
        <input type="range" min={1} max={10} step={1} value={complexity} onChange={(event) => set('technical.complexity', event.target.value)} />
      </label>
      <div className="wb-list-row muted small">
        <span className="wb-grow">BÁSICO</span>
        <span>AVANZADO</span>
      </div>
    </section>
  );

  const attributes = (
    <AttributeList
      title="Atributos Personalizados"
      addLabel="Añadir Campo"
      namePlaceholder="Nombre del Atributo..."
      valuePlaceholder="Valor (ej: Consumo de Maná, Clase de Peso...)"
      empty={['No hay atributos personalizados definidos.']}
      attributes={meta.customAttributes as CustomAttribute[]}
      onChange={(attributes) => set('customAttributes', attributes)}
    />
  );

  const runes = list('runes');
  const runesTab = (
    <section className="cs-panel glass" data-testid="runes">
      <h3 className="cs-panel-title"> Grabados & Runas de Poder</h3>
      <p className="muted small">Incrusta runas mágicas para imbuir el objeto con propiedades latentes.</p>
      <div className="wb-medallions">
        {runes.current.map((entry) => (
          <span key={entry.id} className="wb-medallion" title={text(entry.name)} style={{ color: text(entry.color), borderColor: text(entry.color) }}>
            {runeIcon(text(entry.symbol))}
          </span>
        ))}
        <button type="button" className="wb-medallion" aria-label="Añadir runa" onClick={() => runes.add({ symbol: 'Arcana', color: '#fbbf24', name: 'Nueva Runa', effect: '' })}>
          <Plus size={18} />
        </button>
      </div>
      <div className="cs-stack">
        {runes.current.map((entry, index) => (
          <div key={entry.id} className="cs-panel glass wb-rune" data-testid="rune">
            <div className="wb-list-row">
              <select className="field" aria-label="Símbolo" value={text(entry.symbol)} onChange={(event) => runes.edit(index, { symbol: event.target.value })}>
                {withCurrent(
                  RUNE_SYMBOLS.map(([value]) => value),
                  text(entry.symbol),
                ).map((value) => (
                  <option key={value} value={value}>
                    {RUNE_SYMBOLS.find(([symbol]) => symbol === value)?.[1] ?? value}
                  </option>
                ))}
              </select>
              <button type="button" className="button button-ghost button-small" aria-label="Hex" onClick={() => setPicking(picking === entry.id ? null : entry.id)}>
                <span className="wb-dot" style={{ background: text(entry.color) }} aria-hidden /> Hex
              </button>
              <button type="button" className="icon-button" aria-label={`Quitar ${text(entry.name)}`} onClick={() => runes.remove(index)}>
                <Trash2 size={14} />
              </button>
            </div>
            {picking === entry.id ? <HexColorPicker color={text(entry.color)} onChange={(color) => runes.edit(index, { color })} /> : null}
            <input className="field" aria-label="Nombre de la Runa" placeholder="Nombre de la Runa" value={text(entry.name)} onChange={(event) => runes.edit(index, { name: event.target.value })} />
            <input className="field" aria-label="Efecto de la Runa" placeholder="Efecto pasivo o activo..." value={text(entry.effect)} onChange={(event) => runes.edit(index, { effect: event.target.value })} />
          </div>
        ))}
      </div>
    </section>
  );

  const notes = sheet.notes(' Notas del Autor', 'Detalles ocultos, su función en la trama, spoilers...');

  const bodies: Record<string, ReactNode> = {
    overview,
    properties,
    variations: variationsTab,
    components: componentsTab,
    lore,
    technical,
    attributes,
    runes: runesTab,
    notes,
  };
  const frame = sheet.frame(props, ITEM_TABS);
  return (
    <EntitySheet
      testId="item-sheet"
      {...frame}
      accent={rarity.colour}
      icon={<Box size={28} aria-hidden />}
      project={sheet.project('PROYECTO: ', 'CARGANDO...')}
      subtitle={linkedSubtitle(sheet.linked, 'Gestor de Artefactos')}
      tabGroup="Navegación"
      namePlaceholder="Nombre del Objeto"
      identity={
        <>
          <span className="muted">{text(row.type)}</span>
          <RarityChip rarity={row.rarity} />
        </>
      }
      analysis={analysis}
      saveLabel="Guardar en Archivo"
    >
      {bodies[frame.tab]}
    </EntitySheet>
  );
}
