import { Crown, Flag, Plus, Shield, Trash2, X } from 'lucide-react';
import { useState } from 'react';
import { analyzeFaction } from '../../ai/analyses';
import type { CustomAttribute } from '../../characters/types';
import { saveFactionImage } from '../../images/images';
import { useModals } from '../../ui/services/ModalProvider';
import type { SheetHandlers } from '../lore/LoreList';
import { useLoreSheet, type SheetPicture } from '../lore/useLoreSheet';
import { AttributeList } from '../sheet/AttributeList';
import { EntityPicker } from '../sheet/EntityPicker';
import { EntitySheet, useEntityAnalysis, useEntryPrompt } from '../sheet/EntitySheet';
import { EntryList, entriesOf } from '../sheet/EntryList';
import { SuperiorPicker } from '../sheet/SuperiorPicker';
import { idList, nameOf, pathValue, projectLine, sameId, text, textList, withCurrent, type EntityRow, type Id, type NamedRow, type NovelRow, type StoredRow } from '../sheet/records';
import { setArsenalLink } from './arsenal';
import {
  FACTION_TYPES,
  POWERS,
  REACHES,
  RELATION_TYPES,
  RESOURCE_LEVELS,
  STATUSES,
  addBaseRank,
  alliesOf,
  assignedItems,
  factionMetaFrom,
  findTie,
  linkableItems,
  pyramid,
  removeRank,
  territoriesOf,
} from './factions';

export const FACTION_TABS = [
  { id: 'overview', label: 'Resumen' },
  { id: 'structure', label: 'Estructura & Poder' },
  { id: 'lore', label: 'Trasfondo y Objetivos' },
  { id: 'arsenal', label: 'Arsenal / Recursos' },
  { id: 'relations', label: 'Relaciones' },
  { id: 'attributes', label: 'Atributos' },
  { id: 'notes', label: 'Notas' },
] as const;

export interface FactionSheetProps extends SheetHandlers {
  allNovels: readonly NovelRow[];
  factions: readonly StoredRow[];
  locations: readonly StoredRow[];
  characters: readonly NamedRow[];
  items: readonly StoredRow[];
  loadData(): Promise<void>;
}

const emblem: SheetPicture = {
  baseName: (id) => (id !== undefined ? `fac_${id}` : `temp_${Date.now()}`),
  store: saveFactionImage,
  fallbackFolder: 'global',
  cropTitle: 'Emblema de Facción',
  aspect: 1,
  placeholder: 'Subir Emblema',
  className: 'is-square',
  testId: 'faction-emblem',
};

/** The faction sheet: seven tabs over a working copy, stored by "Registrar Cambios"; arsenal links are written at once. */
export function FactionSheet(props: FactionSheetProps) {
  const { showToast } = useModals();
  const prompt = useEntryPrompt();
  const sheet = useLoreSheet({
    record: props.record,
    allNovels: props.allNovels,
    metaFrom: factionMetaFrom,
    parseLog: 'Error parsing faction metadata',
    nameless: 'La organización debe tener un nombre.',
    picture: emblem,
    // The motto is kept in its own column too, for the lists that show it.
    beforeSave: (row, meta) => ({ row: { ...row, motto: text(pathValue(meta, 'lore.motto')) }, meta }),
    onSave: props.onSave,
  });
  const { row, setRow, meta, get, set, choice, textArea } = sheet;
  const [arsenalSearch, setArsenalSearch] = useState('');
  const accent = text(get('colors.primary')) || '#ef4444';
  const analysis = useEntityAnalysis(() => analyzeFaction({ name: text(row.name), type: text(row.type), description: text(row.description), metadata: meta }), {
    title: 'Inteligencia Geopolítica',
    risks: 'Riesgos y Fragilidades',
    suggestions: 'Sugerencias Estratégicas',
    success: 'Análisis geopolítico completado.',
    failure: 'Error al analizar la facción.',
  });

  const arsenal = async (item: EntityRow, link: boolean) => {
    if (row.id === undefined) {
      showToast('Guarda la organización antes de vincular recursos.', 'warning');
      return;
    }
    try {
      await setArsenalLink(item.id as Id, row.id, link);
    } catch (error) {
      console.error('Error linking item', error);
      if (link) showToast('Error al vincular objeto', 'error');
      return;
    }
    showToast(`${text(item.name)} ${link ? 'vinculado a la facción' : 'removido del arsenal'}`, 'success');
    await props.loadData();
  };

  const overview = (
    <div className="cs-stack">
      <div className="wb-two-columns">
        {sheet.image}
        <section className="cs-panel glass">
          <h3 className="cs-panel-title">
            <Shield size={16} aria-hidden /> Estado Geopolítico
          </h3>
          {choice('Estatus Legal', 'vitals.status', STATUSES)}
          {choice('Alcance', 'structure.reach', REACHES)}
        </section>
      </div>
      <section className="cs-panel glass">
        <EntityPicker label=" Líderes / Cúpula" list={props.characters} chosen={idList(get('structure.leader_ids'))} onChange={(ids) => set('structure.leader_ids', ids)} searchPlaceholder="Buscar líder o personaje clave..." noMatch="No se encontraron resultados" testId="leaders" />
        <EntityPicker label=" Sedes / Bases Operativas" list={props.locations} chosen={idList(get('structure.headquarters_ids'))} onChange={(ids) => set('structure.headquarters_ids', ids)} searchPlaceholder="Buscar ubicación..." noMatch="No se encontraron resultados" />
      </section>
      <section className="cs-panel glass">
        <h3 className="cs-panel-title"> Jerarquía Superior</h3>
        <SuperiorPicker
          row={row}
          kinds={[
            ['faction', 'Facción'],
            ['location', 'Nación / Ubicación'],
          ]}
          lists={{ faction: props.factions.filter((faction) => !sameId(faction.id, row.id)), location: props.locations }}
          onChange={(change) => setRow({ ...row, ...change })}
        />
      </section>
      <section className="cs-panel glass">
        <h3 className="cs-panel-title">Descripción y Propósito</h3>
        <textarea className="field cs-textarea" rows={5} aria-label="Descripción y Propósito" placeholder="Describe la facción, sus orígenes, quiénes la integran y qué representan en el mundo..." value={text(row.description)} onChange={(event) => setRow({ ...row, description: event.target.value })} />
        <div className="wb-two-columns">
          {choice('Recursos Avalados', 'structure.resources', RESOURCE_LEVELS)}
          <label className="cs-field">
            <span className="field-label">Año de Fundación</span>
            <input className="field" placeholder="Ej: 145 Era del Sol..." value={text(get('lore.foundation'))} onChange={(event) => set('lore.foundation', event.target.value)} />
          </label>
        </div>
      </section>
      {sheet.projects('Vincula esta organización a múltiples libros. Aparecerá en los registros de cada proyecto seleccionado.')}
    </div>
  );

  const ranks = textList(get('structure.ranks'));
  const units = textList(get('structure.units'));
  const territories = idList(get('structure.territories'));
  const alignment = Number(get('perception.alignment') ?? 0);
  const structure = (
    <div className="cs-stack">
      <section className="cs-panel glass">
        <h3 className="cs-panel-title"> Analítica de Poder</h3>
        {POWERS.map(([key, label]) => {
          const value = Number(get(`power.${key}`) ?? 0);
          return (
            <label key={key} className="cs-field">
              <span className="cs-slider-head">
                <span className="field-label">{label}</span>
                <span className="cs-slider-value">
                  {value} / 10
                </span>
              </span>
              <input type="range" min={0} max={10} step={1} value={value} onChange={(event) => set(`power.${key}`, Number(event.target.value))} />
              <span className="wb-bar">
                <span style={{ width: `${value * 10}%` }} />
              </span>
            </label>
          );
        })}
      </section>
      <section className="cs-panel glass">
        <h3 className="cs-panel-title"> Brújula de Reputación</h3>
        <input type="range" min={-10} max={10} step={1} aria-label="Brújula de Reputación" value={alignment} onChange={(event) => set('perception.alignment', Number(event.target.value))} />
        <div className="wb-list-row muted small">
          <span className="wb-grow">Tiranía</span>
          <span className="wb-grow">Neutral</span>
          <span>Heroísmo</span>
        </div>
      </section>
      <section className="cs-panel glass" data-testid="ranks">
        <h3 className="cs-panel-title"> Cadena de Mando</h3>
        <button type="button" className="link-button small" onClick={() => prompt('Nuevo Rango', 'Ingresa el nombre del nuevo rango jerárquico (se añadirá a la base).', 'Ej: Iniciado...', (value) => set('structure.ranks', addBaseRank(ranks, value)))}>
          [+] Añadir Base
        </button>
        {ranks.length === 0 ? <p className="muted small">Define la estructura jerárquica...</p> : null}
        <div className="wb-pyramid">
          {pyramid(ranks).map((rank) => (
            <div key={rank.index} className={`wb-rank ${rank.top ? 'is-top' : ''}`} style={{ width: rank.width }} data-testid="rank">
              {rank.top ? <Crown size={14} aria-hidden /> : null}
              <span>{rank.name}</span>
              {rank.top ? null : (
                <button type="button" className="icon-button" aria-label={`Quitar ${rank.name}`} onClick={() => set('structure.ranks', removeRank(ranks, rank.index))}>
                  <X size={12} />
                </button>
              )}
            </div>
          ))}
        </div>
      </section>
      <section className="cs-panel glass">
        <h3 className="cs-panel-title"> Presencia Territorial</h3>
        <p className="muted small">Selecciona las regiones o ubicaciones bajo control o influencia directa de esta facción.</p>
        {props.locations.length === 0 ? <p className="muted small">No hay ubicaciones registradas en el mundo.</p> : null}
        <div className="wb-tiles">
          {props.locations.map((location) => {
            const on = territories.some((id) => sameId(id, location.id));
            return (
              <button
                key={String(location.id)}
                type="button"
                className={`wb-tile glass ${on ? 'is-on' : ''}`}
                aria-pressed={on}
                onClick={() => set('structure.territories', on ? territories.filter((id) => !sameId(id, location.id)) : [...territories, location.id])}
              >
                <span>
                  <strong>{text(location.name)}</strong>
                  <br />
                  <span className="muted small">{text(location.type)}</span>
                </span>
              </button>
            );
          })}
        </div>
      </section>
      <section className="cs-panel glass">
        <h3 className="cs-panel-title"> Unidades & Divisiones</h3>
        <div className="cs-chip-row">
          {units.map((unit, index) => (
            <span key={`${index}-${unit}`} className="cs-tag">
              {unit}
              <button type="button" aria-label={`Quitar ${unit}`} onClick={() => set('structure.units', units.filter((_, at) => at !== index))}>
                <X size={12} />
              </button>
            </span>
          ))}
          <button type="button" className="link-button small" onClick={() => prompt('Nueva Unidad', 'Define un tipo de unidad para esta organización.', 'Ej: Escuadrón, Pelotón, Flota...', (value) => set('structure.units', [...units, value]))}>
            [+] Añadir Unidad
          </button>
        </div>
      </section>
    </div>
  );

  const milestones = entriesOf(get('lore.milestones'));
  const lore = (
    <section className="cs-panel glass">
      <h3 className="cs-panel-title"> Ideología & Legado</h3>
      <div className="wb-two-columns">
        {textArea('Metas Principales', 'lore.goals', '¿Qué buscan lograr?')}
        {textArea('Secretos & Agenda Oculta', 'lore.secrets', 'Lo que ocultan al mundo...')}
      </div>
      <h4 className="field-label"> Hitos Históricos</h4>
      <EntryList
        entries={milestones}
        onChange={(next) => set('lore.milestones', next)}
        addLabel="[+] Añadir Suceso"
        onAdd={() => prompt('Nuevo Hito Histórico', '¿Qué ocurrió en la historia de esta facción?', 'Nombre del suceso...', (value) => set('lore.milestones', [...milestones, { name: value, year: '---' }]))}
        keyOf={(_, index) => index}
      >
        {({ entry, edit, bin }) => (
          <>
            <input className="field wb-year" aria-label="Año" placeholder="AÑO" value={text(entry.year)} onChange={(event) => edit({ year: event.target.value })} />
            <input className="field" aria-label="Suceso" placeholder="Descripción del evento..." value={text(entry.name)} onChange={(event) => edit({ name: event.target.value })} />
            {bin}
          </>
        )}
      </EntryList>
    </section>
  );

  const assigned = assignedItems(props.items, row.id);
  const arsenalTab = (
    <section className="cs-panel glass" data-testid="arsenal">
      <h3 className="cs-panel-title"> Arsenal de la Facción</h3>
      <div className="wb-two-columns">
        <div>
          <h4 className="field-label">
            Recursos Asignados <span className="badge">{assigned.length} Objetos</span>
          </h4>
          {assigned.length === 0 ? <p className="muted small">No hay recursos asignados.</p> : null}
          <ul className="wb-list">
            {assigned.map((item) => (
              <li key={String(item.id)} className="wb-list-row">
                <span className="wb-grow">
                  <strong>{text(item.name)}</strong> <span className="muted small">{text(item.type)}</span>
                </span>
                <button type="button" className="icon-button" aria-label={`Desvincular ${text(item.name)}`} onClick={() => void arsenal(item, false)}>
                  <X size={14} />
                </button>
              </li>
            ))}
          </ul>
        </div>
        <div>
          <h4 className="field-label">Vincular Nuevos Recursos</h4>
          <input className="field" aria-label="Buscar en el arsenal global..." placeholder="Buscar en el arsenal global..." value={arsenalSearch} onChange={(event) => setArsenalSearch(event.target.value)} />
          <ul className="wb-list">
            {linkableItems(props.items, row.id, arsenalSearch).map((item) => (
              <li key={String(item.id)}>
                <button type="button" className="wb-tile glass" onClick={() => void arsenal(item, true)}>
                  <Plus size={14} aria-hidden /> {text(item.name)} <span className="muted small">{text(item.type)}</span>
                </button>
              </li>
            ))}
          </ul>
        </div>
      </div>
    </section>
  );

  const allies = alliesOf(meta);
  const territoriesHeld = territoriesOf(props.locations, row.id);
  const relations = (
    <div className="cs-stack">
      <section className="cs-panel glass" data-testid="diplomacy">
        <h3 className="cs-panel-title"> Red Diplomática</h3>
        <h4 className="field-label">Alianzas & Enemistades</h4>
        <button
          type="button"
          className="link-button small"
          onClick={() =>
            prompt(
              'Establecer Vínculo',
              'Ingresa el nombre o fragmento del nombre de la facción con la que quieres establecer un vínculo diplomático.',
              'Nombre de la facción...',
              (value) => {
                const faction = findTie(props.factions, allies, value, row.id);
                if (!faction) showToast('No se encontró ninguna facción con ese nombre.', 'error');
                else set('relations.allies', [...allies, { id: faction.id, type: 'Alianza' }]);
              },
            )
          }
        >
          [+] Establecer Vínculo
        </button>
        <ul className="wb-list">
          {allies.map((ally, index) => (
            <li key={`${index}-${String(ally.id)}`} className="wb-list-row" data-testid="ally">
              <span className="wb-dot" style={{ background: accent }} aria-hidden />
              <span className="wb-grow">{nameOf(props.factions, ally.id, 'Facción Desconocida')}</span>
              <select className="field" aria-label="Tipo de relación" value={ally.type} onChange={(event) => set('relations.allies', allies.map((entry, at) => (at === index ? { ...entry, type: event.target.value } : entry)))}>
                {withCurrent(RELATION_TYPES, ally.type).map((type) => (
                  <option key={type}>{type}</option>
                ))}
              </select>
              <button type="button" className="icon-button" aria-label={`Quitar vínculo con ${nameOf(props.factions, ally.id, 'Facción Desconocida')}`} onClick={() => set('relations.allies', allies.filter((_, at) => at !== index))}>
                <Trash2 size={14} />
              </button>
            </li>
          ))}
        </ul>
        {textArea('Tratados & Acuerdos Legales', 'relations.treaties', 'Ej: El Tratado de las Nubes, cláusulas de no-agresión...', 3)}
      </section>
      <section className="cs-panel glass" data-testid="territories">
        <h3 className="cs-panel-title"> Control Territorial</h3>
        <p className="muted small">Enclaves y regiones bajo administración directa</p>
        {territoriesHeld.length === 0 ? <p className="muted small">Sin territorios administrados.</p> : null}
        <ul className="wb-list">
          {territoriesHeld.map((location) => (
            <li key={String(location.id)}>
              <strong>{text(location.name)}</strong> <span className="muted small">{text(location.type)}</span>
            </li>
          ))}
        </ul>
      </section>
    </div>
  );

  const attributes = (
    <AttributeList
      title="Atributos de Facción Personalizados"
      addLabel="Añadir Campo"
      namePlaceholder="Nombre del Atributo..."
      valuePlaceholder="Valor (ej: Religión, Secreto, Nivel...)"
      empty={['No hay atributos personalizados definidos.']}
      attributes={meta.customAttributes as CustomAttribute[]}
      onChange={(list) => set('customAttributes', list)}
    />
  );
  const notes = sheet.notes(' Notas de Campo', 'Detalles sobre uniformes, ritos de iniciación, anécdotas...');

  const bodies: Record<string, React.ReactNode> = { overview, structure, lore, arsenal: arsenalTab, relations, attributes, notes };
  const frame = sheet.frame(props, FACTION_TABS);
  return (
    <EntitySheet
      testId="faction-sheet"
      {...frame}
      accent={accent}
      icon={<Flag size={28} aria-hidden />}
      project={projectLine(props.allNovels, row.novel_id, 'SIN ASIGNAR')}
      subtitle="Gestor de Facciones"
      tabGroup="Navegación"
      namePlaceholder="Nombre de la Facción"
      identity={
        <>
          {sheet.typeSelect('Tipo de facción', FACTION_TYPES)}
          <input className="field" aria-label="Lema" placeholder={'"Lema o frase célebre..."'} value={text(get('lore.motto'))} onChange={(event) => set('lore.motto', event.target.value)} />
        </>
      }
      extra={
        <div className="wb-colour-pickers">
          <input type="color" aria-label="Color primario" value={accent} onChange={(event) => set('colors.primary', event.target.value)} />
          <input type="color" aria-label="Color secundario" value={text(get('colors.secondary')) || '#1e1e1e'} onChange={(event) => set('colors.secondary', event.target.value)} />
        </div>
      }
      analysis={analysis}
      saveLabel="Registrar Cambios"
    >
      {bodies[frame.tab]}
    </EntitySheet>
  );
}

