import { Plus, Shield, Trash2 } from 'lucide-react';
import { useMemo, useState } from 'react';
import { LocalImage } from '../../images/useLocalImage';
import { findById, includesText, pathValue, readMetadata, text, type EntityRow, type NamedRow, type NovelRow, type StoredRow } from '../sheet/records';
import { useIncremental } from '../sheet/Incremental';
import { PageHead, SearchBox, useModulePage, type ModulePageInputs, type ModuleTexts } from '../sheet/useModulePage';
import { DEFAULT_FACTION_TYPE, FACTION_KIND, cardBadges, influence, statusOf, statusTone } from './factions';
import { FactionSheet } from './FactionSheet';

const TEXTS: ModuleTexts = {
  loadLog: 'Failed to load factions',
  saved: 'Organización guardada correctamente',
  saveError: 'Error al guardar la organización',
  saveLog: 'Error saving faction',
  deleteTitle: 'Eliminar Organización',
  deleteMessage: (row) => `¿Estás seguro de que deseas eliminar "${text(row.name) || 'esta organización'}"? Esta acción no se puede deshacer.`,
  deleted: 'Organización eliminada correctamente',
};

interface FactionsPageProps extends ModulePageInputs {
  allNovels: readonly NovelRow[];
  locations: readonly StoredRow[];
  characters: readonly NamedRow[];
  items: readonly StoredRow[];
  loadData(): Promise<void>;
}

/** "Facciones & Organizaciones": the organisations of the world and their sheet. */
export function FactionsPage(props: FactionsPageProps) {
  const { rows, save, confirmDelete } = useModulePage(FACTION_KIND, 'name', props, TEXTS);
  const [search, setSearch] = useState('');
  const [sheet, setSheet] = useState<{ key: number; record: EntityRow } | null>(null);
  const [tab, setTab] = useState('overview');
  const matching = useMemo(() => rows.filter((row) => includesText(row.name, search) || includesText(row.type, search)), [rows, search]);
  const { shown, more } = useIncremental(matching);

  const superior = (row: EntityRow): string => {
    const lists: Record<string, readonly NamedRow[]> = { faction: rows, item: props.items, location: props.locations };
    const list = lists[text(row.parent_type)];
    return list ? text(findById(list, row.parent_id)?.name) : '';
  };

  return (
    <div className="wb-page" data-testid="factions-page">
      <PageHead
        onBack={props.onBack}
        title="Facciones & Organizaciones"
        subtitle="Gremios, ejércitos, corporaciones y entidades políticas."
        createLabel="Nueva Organización"
        createIcon={<Plus size={18} aria-hidden />}
        onCreate={() => setSheet({ key: Date.now(), record: { novel_id: props.novelId, type: DEFAULT_FACTION_TYPE } })}
      />
      <div className="toolbar glass">
        <SearchBox placeholder="Buscar organización o tipo..." value={search} onChange={setSearch} />
        <div className="wb-counters">
          <span className="wb-counter">
            Total Facciones <strong>{rows.length}</strong>
          </span>
        </div>
      </div>
      {matching.length === 0 ? <p className="cs-empty">No hay organizaciones registradas aún.</p> : null}
      <div className="wb-card-grid">
        {shown.map((row) => {
          const status = statusOf(row);
          const badges = cardBadges(row);
          const m = influence(row);
          const parent = superior(row);
          const primary = text(pathValue(readMetadata(row.metadata), 'colors.primary')) || '#ef4444';
          return (
            <div key={String(row.id)} className="wb-card glass" role="button" tabIndex={0} data-testid="faction-card" onClick={() => setSheet({ key: Date.now(), record: row })} onKeyDown={(key) => key.key === 'Enter' && setSheet({ key: Date.now(), record: row })}>
              <div className="wb-card-image">
                {text(row.image) ? <LocalImage src={text(row.image)} alt="" /> : <Shield size={36} aria-hidden />}
                <span className="wb-card-corner is-left">
                  <span className={`badge ${statusTone(status)}`}>{status}</span>
                </span>
                <span className="wb-card-corner is-right">
                  <span className="wb-dot" style={{ background: primary }} aria-hidden />
                </span>
              </div>
              <span className="muted small">{text(row.type)}</span>
              <h3 className="card-title">{text(row.name)}</h3>
              {text(row.motto) ? <p className="muted small">"{text(row.motto)}"</p> : null}
              {parent ? <span className="small">Bajo: {parent}</span> : null}
              <p className="muted small wb-clamp-2">{text(row.description) || 'Los archivos Quillmere aún no han documentado esta entidad...'}</p>
              <span className="cs-slider-head">
                <span className="field-label">Influencia Mundial</span>
              </span>
              <span className="wb-bar" style={{ ['--wb-accent' as string]: primary }}>
                <span style={{ width: `${m * 10}%` }} />
              </span>
              <span className="cs-chip-row">
                {badges.leader ? <span className="badge">Tiene Líder</span> : null}
                {badges.allies ? <span className="badge">Tiene Aliados</span> : null}
                {badges.enemies ? <span className="badge">Tiene Enemigos</span> : null}
              </span>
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
          );
        })}
      </div>
      {more}
      {sheet ? (
        <FactionSheet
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
          factions={rows}
          locations={props.locations}
          characters={props.characters}
          items={props.items}
          loadData={props.loadData}
        />
      ) : null}
    </div>
  );
}
