import { ImageIcon, Plus, Trash2 } from 'lucide-react';
import { Fragment, useMemo, useState, type ReactNode } from 'react';
import { LocalImage } from '../../images/useLocalImage';
import type { EntityKind } from '../sheet/entityStore';
import { useIncremental } from '../sheet/Incremental';
import { includesText, pathValue, readMetadata, text, type EntityRow, type NovelRow, type StoredRow } from '../sheet/records';
import { PageHead, SearchBox, useModulePage, type ModulePageInputs, type ModuleTexts } from '../sheet/useModulePage';
import { CultureSheet } from './CultureSheet';
import { CULTURE_KIND, DEFAULT_CULTURE_TYPE, DEFAULT_MAGIC_TYPE, MAGIC_KIND, beliefCount, frequencyChip } from './magic';
import { MagicSheet } from './MagicSheet';

interface SheetHandlers {
  record: EntityRow;
  tab: string;
  onTab(tab: string): void;
  onClose(): void;
  onSave(row: EntityRow): void;
}

interface LoreListProps {
  inputs: ModulePageInputs;
  kind: EntityKind;
  texts: ModuleTexts;
  testId: string;
  title: string;
  subtitle: string;
  createLabel: string;
  defaultType: string;
  searchPlaceholder: string;
  /** Whether the search also matches the type. */
  searchType: boolean;
  counter: string;
  empty: string;
  firstTab: string;
  /** The card's lines below the image. */
  card(row: StoredRow): ReactNode;
  corner?(row: StoredRow): ReactNode;
  sheet(handlers: SheetHandlers): ReactNode;
}

/** A list page of cards with a search box and a counter, opening its sheet. */
function LoreList(props: LoreListProps) {
  const { rows, save, confirmDelete } = useModulePage(props.kind, 'name', props.inputs, props.texts);
  const [search, setSearch] = useState('');
  const [open, setOpen] = useState<{ key: number; record: EntityRow } | null>(null);
  const [tab, setTab] = useState(props.firstTab);
  const matching = useMemo(() => rows.filter((row) => includesText(row.name, search) || (props.searchType && includesText(row.type, search))), [rows, search, props.searchType]);
  const { shown, more } = useIncremental(matching);
  const show = (record: EntityRow) => setOpen({ key: Date.now(), record });

  return (
    <div className="wb-page" data-testid={props.testId}>
      <PageHead
        onBack={props.inputs.onBack}
        title={props.title}
        subtitle={props.subtitle}
        createLabel={props.createLabel}
        createIcon={<Plus size={18} aria-hidden />}
        onCreate={() => show({ novel_id: props.inputs.novelId, type: props.defaultType })}
      />
      <div className="toolbar glass">
        <SearchBox placeholder={props.searchPlaceholder} value={search} onChange={setSearch} />
        <div className="wb-counters">
          <span className="wb-counter">
            {props.counter} <strong>{rows.length}</strong>
          </span>
        </div>
      </div>
      {matching.length === 0 ? <p className="cs-empty">{props.empty}</p> : null}
      <div className="wb-card-grid">
        {shown.map((row) => (
          <div key={String(row.id)} className="wb-card glass" role="button" tabIndex={0} data-testid="lore-card" onClick={() => show(row)} onKeyDown={(key) => key.key === 'Enter' && show(row)}>
            <div className="wb-card-image">
              {text(row.image) ? <LocalImage src={text(row.image)} alt="" /> : <ImageIcon size={36} aria-hidden />}
              <span className="wb-card-corner is-left">
                <span className="badge">{text(row.type)}</span>
              </span>
              {props.corner ? <span className="wb-card-corner is-right">{props.corner(row)}</span> : null}
            </div>
            <h3 className="card-title">{text(row.name)}</h3>
            {props.card(row)}
            <button
              type="button"
              className="icon-button wb-bin"
              aria-label={`Eliminar ${text(row.name)}`}
              onClick={(click) => {
                click.stopPropagation();
                confirmDelete(row);
              }}
            >
              <Trash2 size={15} />
            </button>
          </div>
        ))}
      </div>
      {more}
      {open ? (
        <Fragment key={open.key}>
          {props.sheet({
            record: open.record,
            tab,
            onTab: setTab,
            onClose: () => setOpen(null),
            onSave: (row) =>
              void save(row).then((stored) => {
                if (stored) setOpen(null);
              }),
          })}
        </Fragment>
      ) : null}
    </div>
  );
}

const FREQUENCY_TONES = { amber: '#f59e0b', purple: '#a855f7', pink: '#ec4899' } as const;
const filled = (row: EntityRow, path: string): boolean => text(pathValue(readMetadata(row.metadata), path)) !== '';

const MAGIC_TEXTS: ModuleTexts = {
  loadLog: 'Failed to load systems',
  saved: 'Sistema de magia guardado correctamente',
  saveError: 'Error al guardar el sistema de magia',
  saveLog: 'Error saving magic system',
  deleteTitle: 'Eliminar Sistema de Magia',
  deleteMessage: (row) => `¿Estás seguro de que deseas eliminar el sistema "${text(row.name) || 'este sistema'}"? Esta acción no se puede deshacer.`,
  deleted: 'Sistema de magia eliminado correctamente',
};

interface MagicPageProps extends ModulePageInputs {
  allNovels: readonly NovelRow[];
  cultures: readonly StoredRow[];
}

/** "Sistemas de Magia". */
export function MagicPage(props: MagicPageProps) {
  return (
    <LoreList
      inputs={props}
      kind={MAGIC_KIND}
      texts={MAGIC_TEXTS}
      testId="magic-page"
      title="Sistemas de Magia"
      subtitle="Reglas, fuentes de poder y límites de lo sobrenatural."
      createLabel="Nuevo Sistema"
      defaultType={DEFAULT_MAGIC_TYPE}
      searchPlaceholder="Buscar leyes o sistemas..."
      searchType
      counter="Sistemas"
      empty="No hay sistemas de magia registrados aún."
      firstTab="fundamentals"
      corner={(row) => {
        const chip = frequencyChip(row);
        return (
          <span className="badge" style={{ color: FREQUENCY_TONES[chip.tone], borderColor: FREQUENCY_TONES[chip.tone] }}>
            {chip.label}
          </span>
        );
      }}
      card={(row) => {
        const meta = readMetadata(row.metadata);
        const spells = Array.isArray(meta.spells) ? meta.spells.length : 0;
        return (
          <>
            <span className="small">{text(pathValue(meta, 'fundamentals.source')) || 'Origen Desconocido'}</span>
            <p className="muted small wb-clamp-2">{text(row.description) || 'Las leyes de la metafísica aún no han sido redactadas para este sistema...'}</p>
            <span className="small">
              <span className="muted">Coste</span> "{text(pathValue(meta, 'fundamentals.cost')) || 'Sin coste aparente'}"
            </span>
            <span className="small">
              <span className="muted">Hechizos</span> {spells}
            </span>
            <span className="cs-chip-row">
              {filled(row, 'rules.limitations') ? <span className="badge">Tiene Limitaciones</span> : null}
              {filled(row, 'rules.laws') ? <span className="badge">Tiene Leyes</span> : null}
            </span>
          </>
        );
      }}
      sheet={(handlers) => <MagicSheet {...handlers} allNovels={props.allNovels} cultures={props.cultures} />}
    />
  );
}

const CULTURE_TEXTS: ModuleTexts = {
  loadLog: 'Failed to load cultures',
  saved: 'Cultura guardada correctamente',
  saveError: 'Error al guardar la cultura',
  saveLog: 'Error saving culture',
  deleteTitle: 'Eliminar Cultura',
  deleteMessage: (row) => `¿Estás seguro de que deseas eliminar la cultura "${text(row.name) || 'esta cultura'}"? Los registros sociales se perderán definitivamente.`,
  deleted: 'Cultura eliminada correctamente',
};

interface CulturesPageProps extends ModulePageInputs {
  allNovels: readonly NovelRow[];
  locations: readonly StoredRow[];
  magicSystems: readonly StoredRow[];
}

/** "Culturas & Tradiciones". */
export function CulturesPage(props: CulturesPageProps) {
  return (
    <LoreList
      inputs={props}
      kind={CULTURE_KIND}
      texts={CULTURE_TEXTS}
      testId="cultures-page"
      title="Culturas & Tradiciones"
      subtitle="Define las etnias, costumbres, lenguajes y religiones."
      createLabel="Nueva Cultura"
      defaultType={DEFAULT_CULTURE_TYPE}
      searchPlaceholder="Buscar cultura, dogma o rito..."
      searchType={false}
      counter="Sociedades"
      empty="No se han registrado sociedades en este sector todavía."
      firstTab="identity"
      card={(row) => {
        const meta = readMetadata(row.metadata);
        return (
          <>
            <span className="badge">{text(pathValue(meta, 'identity.social_structure')) || 'No Registrada'}</span>
            <p className="muted small wb-clamp-2">{text(row.description) || 'Los anales de la historia aún no han documentado este legado...'}</p>
            <span className="small">
              <span className="muted">Lenguaje</span> {text(pathValue(meta, 'identity.language')) || 'Dialecto Desconocido'}
            </span>
            <span className="small">
              <span className="muted">Creencias</span> {beliefCount(row)}
            </span>
            <span className="cs-chip-row">
              {filled(row, 'beliefs.gods_entities') ? <span className="badge">Tiene Religión</span> : null}
              {filled(row, 'traditions.festivals') ? <span className="badge">Tiene Tradiciones</span> : null}
            </span>
          </>
        );
      }}
      sheet={(handlers) => <CultureSheet {...handlers} allNovels={props.allNovels} locations={props.locations} magicSystems={props.magicSystems} />}
    />
  );
}
