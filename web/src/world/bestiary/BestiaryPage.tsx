import { MapPin, Skull } from 'lucide-react';
import { LoreList, typeChip } from '../lore/LoreList';
import { includesText, text, type NovelRow, type StoredRow } from '../sheet/records';
import type { ModulePageInputs, ModuleTexts } from '../sheet/useModulePage';
import { BESTIARY_KIND, DEFAULT_SPECIES_TYPE, cardOf } from './bestiary';
import { BestiarySheet, speciesIcon } from './BestiarySheet';

const TEXTS: ModuleTexts = {
  loadLog: 'Failed to load entries',
  saved: 'Entrada guardada correctamente',
  saveError: 'Error al guardar la entrada del bestiario',
  saveLog: 'Error saving bestiary entry',
  deleteTitle: 'Eliminar Entrada del Bestiario',
  deleteMessage: (row) => `¿Estás seguro de que deseas eliminar "${text(row.name) || 'esta entrada'}"? Esta acción no se puede deshacer.`,
  deleted: 'Entrada eliminada correctamente',
};

interface BestiaryPageProps extends ModulePageInputs {
  allNovels: readonly NovelRow[];
  locations: readonly StoredRow[];
}

/** "Bestiario & Flora": the life forms of the world and their sheet. */
export function BestiaryPage(props: BestiaryPageProps) {
  return (
    <LoreList
      inputs={props}
      kind={BESTIARY_KIND}
      texts={TEXTS}
      testId="bestiary-page"
      title="Bestiario & Flora"
      subtitle="Cataloga criaturas, monstruos, plantas y vida salvaje."
      createLabel="Nueva Entrada"
      newRecord={(novelId) => ({ novel_id: novelId, species_type: DEFAULT_SPECIES_TYPE })}
      searchPlaceholder="Buscar especimen o hábitat..."
      matches={(row, search) => includesText(row.name, search)}
      counter="Especies"
      empty="No hay registros en el bestiario aún."
      firstTab="biology"
      cardTestId="creature-card"
      chips={(row) => typeChip(row.species_type)}
      placeholder={(row) => speciesIcon(row.species_type, 36)}
      corner={(row) =>
        cardOf(row).risk.skull ? (
          <span className="wb-skull" data-testid="skull-badge" aria-label="Letalidad extrema">
            <Skull size={16} />
          </span>
        ) : null
      }
      card={(row) => {
        const { risk, lifespan } = cardOf(row);
        return (
          <>
            <span className="badge" data-testid="habitat">
              <MapPin size={12} aria-hidden /> {text(row.habitat) || 'Hábitat Desconocido'}
            </span>
            <p className="muted small wb-clamp-2">{text(row.description) || 'Los archivos de exploración aún no contienen datos sobre este especimen...'}</p>
            <span className="cs-slider-head">
              <span className="field-label">Letalidad / Riesgo</span>
              <span className={`small wb-tone-${risk.tone}`}>{risk.level}</span>
            </span>
            <span className="wb-risk" data-testid="risk-bar" data-filled={risk.filled}>
              {Array.from({ length: 10 }, (_, index) => (
                <span key={index} className={index < risk.filled ? `is-filled is-${risk.tone}` : ''} />
              ))}
            </span>
            <span className="small">
              <span className="muted">Longevidad</span> {lifespan}
            </span>
          </>
        );
      }}
      sheet={(handlers) => <BestiarySheet {...handlers} allNovels={props.allNovels} locations={props.locations} />}
    />
  );
}
