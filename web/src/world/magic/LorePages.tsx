import { ImageIcon } from 'lucide-react';
import { includesText, pathValue, readMetadata, text, type EntityRow, type NovelRow, type StoredRow } from '../sheet/records';
import type { ModulePageInputs, ModuleTexts } from '../sheet/useModulePage';
import { LoreList, typeChip } from '../lore/LoreList';
import { CultureSheet } from './CultureSheet';
import { CULTURE_KIND, DEFAULT_CULTURE_TYPE, DEFAULT_MAGIC_TYPE, MAGIC_KIND, beliefCount, frequencyChip } from './magic';
import { MagicSheet } from './MagicSheet';

const placeholder = () => <ImageIcon size={36} aria-hidden />;
const chips = (row: StoredRow) => typeChip(row.type);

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
      newRecord={(novelId) => ({ novel_id: novelId, type: DEFAULT_MAGIC_TYPE })}
      searchPlaceholder="Buscar leyes o sistemas..."
      matches={(row, search) => includesText(row.name, search) || includesText(row.type, search)}
      cardTestId="magic-card"
      chips={chips}
      placeholder={placeholder}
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
      newRecord={(novelId) => ({ novel_id: novelId, type: DEFAULT_CULTURE_TYPE })}
      searchPlaceholder="Buscar cultura, dogma o rito..."
      matches={(row, search) => includesText(row.name, search)}
      cardTestId="culture-card"
      chips={chips}
      placeholder={placeholder}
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
