import { Box, Plus, Trash2 } from 'lucide-react';
import { useMemo, useState } from 'react';
import { LocalImage } from '../../images/useLocalImage';
import { includesText, text, type EntityRow, type NovelRow, type StoredRow } from '../sheet/records';
import { useIncremental } from '../sheet/Incremental';
import { PageHead, SearchBox, useModulePage, type ModulePageInputs, type ModuleTexts } from '../sheet/useModulePage';
import { DEFAULT_ITEM_TYPE, DEFAULT_RARITY, ITEM_KIND, superiorName } from './items';
import { ItemSheet, RarityChip } from './ItemSheet';

const TEXTS: ModuleTexts = {
  loadLog: 'Failed to load items',
  saved: 'Objeto guardado correctamente',
  saveError: 'Error al guardar el objeto',
  saveLog: 'Error saving item',
  deleteTitle: 'Eliminar Objeto',
  deleteMessage: (row) => `¿Estás seguro de que deseas eliminar "${text(row.name) || 'este objeto'}"? Esta acción no se puede deshacer.`,
  deleted: 'Objeto eliminado correctamente',
};

interface ItemsPageProps extends ModulePageInputs {
  allNovels: readonly NovelRow[];
  factions: readonly StoredRow[];
  locations: readonly StoredRow[];
}

/** "Objetos & Artefactos": the items of the world and their sheet. */
export function ItemsPage(props: ItemsPageProps) {
  const { rows, save, confirmDelete } = useModulePage(ITEM_KIND, 'name', props, TEXTS);
  const [search, setSearch] = useState('');
  const [sheet, setSheet] = useState<{ key: number; record: EntityRow } | null>(null);
  const [tab, setTab] = useState('overview');
  const matching = useMemo(() => rows.filter((row) => includesText(row.name, search) || includesText(row.type, search)), [rows, search]);
  const { shown, more } = useIncremental(matching);
  const lists = { faction: props.factions, item: rows, location: props.locations };
  const open = (record: EntityRow) => setSheet({ key: Date.now(), record });

  return (
    <div className="wb-page" data-testid="items-page">
      <PageHead
        onBack={props.onBack}
        title="Objetos & Artefactos"
        subtitle="Cataloga tecnología, reliquias y equipo de tu mundo."
        createLabel="Nuevo Objeto"
        createIcon={<Plus size={18} aria-hidden />}
        onCreate={() => open({ novel_id: props.novelId, type: DEFAULT_ITEM_TYPE, rarity: DEFAULT_RARITY })}
      />
      <div className="toolbar glass">
        <SearchBox placeholder="Buscar objeto por nombre o tipo..." value={search} onChange={setSearch} />
      </div>
      {matching.length === 0 ? <p className="cs-empty">No hay objetos registrados aún.</p> : null}
      <div className="wb-card-grid">
        {shown.map((row) => {
          const parent = superiorName(row, lists);
          return (
            <div key={String(row.id)} className="wb-card glass" role="button" tabIndex={0} data-testid="item-card" onClick={() => open(row)} onKeyDown={(key) => key.key === 'Enter' && open(row)}>
              <div className="wb-card-image">
                {text(row.image) ? <LocalImage src={text(row.image)} alt="" /> : <Box size={36} aria-hidden />}
                <span className="wb-card-corner is-left">
                  <span className="badge">{text(row.type)}</span>
                </span>
                <span className="wb-card-corner is-right">
                  <RarityChip rarity={row.rarity} />
                </span>
              </div>
              <h3 className="card-title">{text(row.name)}</h3>
              {parent ? <span className="small">Pertenece a: {parent}</span> : null}
              <p className="muted small wb-clamp-2">
                <em>{text(row.description) || 'Sin descripción registrada...'}</em>
              </p>
              <span className="field-label">Propiedades</span>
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
        <ItemSheet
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
          items={rows}
          factions={props.factions}
          locations={props.locations}
        />
      ) : null}
    </div>
  );
}
