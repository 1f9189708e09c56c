import { Shield } from 'lucide-react';
import { LoreList } from '../lore/LoreList';
import { findById, includesText, pathValue, readMetadata, text, type EntityRow, type NamedRow, type NovelRow, type StoredRow } from '../sheet/records';
import type { ModulePageInputs, ModuleTexts } from '../sheet/useModulePage';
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

const primaryOf = (row: EntityRow): string => text(pathValue(readMetadata(row.metadata), 'colors.primary')) || '#ef4444';

/** "Facciones & Organizaciones": the organisations of the world and their sheet. */
export function FactionsPage(props: FactionsPageProps) {
  const superior = (row: EntityRow, factions: readonly StoredRow[]): string => {
    const lists: Record<string, readonly NamedRow[]> = { faction: factions, item: props.items, location: props.locations };
    const list = lists[text(row.parent_type)];
    return list ? text(findById(list, row.parent_id)?.name) : '';
  };

  return (
    <LoreList
      inputs={props}
      kind={FACTION_KIND}
      texts={TEXTS}
      testId="factions-page"
      title="Facciones & Organizaciones"
      subtitle="Gremios, ejércitos, corporaciones y entidades políticas."
      createLabel="Nueva Organización"
      newRecord={(novelId) => ({ novel_id: novelId, type: DEFAULT_FACTION_TYPE })}
      searchPlaceholder="Buscar organización o tipo..."
      matches={(row, search) => includesText(row.name, search) || includesText(row.type, search)}
      counter="Total Facciones"
      empty="No hay organizaciones registradas aún."
      firstTab="overview"
      cardTestId="faction-card"
      chips={(row) => {
        const status = statusOf(row);
        return <span className={`badge ${statusTone(status)}`}>{status}</span>;
      }}
      placeholder={() => <Shield size={36} aria-hidden />}
      corner={(row) => <span className="wb-dot" style={{ background: primaryOf(row) }} aria-hidden />}
      overTitle={(row) => <span className="muted small">{text(row.type)}</span>}
      card={(row, rows) => {
        const badges = cardBadges(row);
        const parent = superior(row, rows);
        return (
          <>
            {text(row.motto) ? <p className="muted small">"{text(row.motto)}"</p> : null}
            {parent ? <span className="small">Bajo: {parent}</span> : null}
            <p className="muted small wb-clamp-2">{text(row.description) || 'Los archivos Quillmere aún no han documentado esta entidad...'}</p>
            <span className="cs-slider-head">
              <span className="field-label">Influencia Mundial</span>
            </span>
            <span className="wb-bar" style={{ ['--wb-accent' as string]: primaryOf(row) }}>
              <span style={{ width: `${influence(row) * 10}%` }} />
            </span>
            <span className="cs-chip-row">
              {badges.leader ? <span className="badge">Tiene Líder</span> : null}
              {badges.allies ? <span className="badge">Tiene Aliados</span> : null}
              {badges.enemies ? <span className="badge">Tiene Enemigos</span> : null}
            </span>
          </>
        );
      }}
      sheet={(handlers, rows) => (
        <FactionSheet {...handlers} allNovels={props.allNovels} factions={rows} locations={props.locations} characters={props.characters} items={props.items} loadData={props.loadData} />
      )}
    />
  );
}
