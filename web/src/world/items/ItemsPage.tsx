import { Box } from 'lucide-react';
import { LoreList, typeChip } from '../lore/LoreList';
import { includesText, text, type NovelRow, type StoredRow } from '../sheet/records';
import type { ModulePageInputs, ModuleTexts } from '../sheet/useModulePage';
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
  return (
    <LoreList
      inputs={props}
      kind={ITEM_KIND}
      texts={TEXTS}
      testId="items-page"
      title="Objetos & Artefactos"
      subtitle="Cataloga tecnología, reliquias y equipo de tu mundo."
      createLabel="Nuevo Objeto"
      newRecord={(novelId) => ({ novel_id: novelId, type: DEFAULT_ITEM_TYPE, rarity: DEFAULT_RARITY })}
      searchPlaceholder="Buscar objeto por nombre o tipo..."
      matches={(row, search) => includesText(row.name, search) || includesText(row.type, search)}
      empty="No hay objetos registrados aún."
      firstTab="overview"
      cardTestId="item-card"
      chips={(row) => typeChip(row.type)}
      placeholder={() => <Box size={36} aria-hidden />}
      corner={(row) => <RarityChip rarity={row.rarity} />}
      card={(row, rows) => {
        const parent = superiorName(row, { faction: props.factions, item: rows, location: props.locations });
        return (
          <>
            {parent ? <span className="small">Pertenece a: {parent}</span> : null}
            <p className="muted small wb-clamp-2">
              <em>{text(row.description) || 'Sin descripción registrada...'}</em>
            </p>
            <span className="field-label">Propiedades</span>
          </>
        );
      }}
      sheet={(handlers, rows) => <ItemSheet {...handlers} allNovels={props.allNovels} items={rows} factions={props.factions} locations={props.locations} />}
    />
  );
}
