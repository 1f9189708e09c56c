import { MapPin, Plus, Skull, Trash2 } from 'lucide-react';
import { useMemo, useState } from 'react';
import { LocalImage } from '../../images/useLocalImage';
import { includesText, text, type EntityRow, type NovelRow, type StoredRow } from '../sheet/records';
import { useIncremental } from '../sheet/Incremental';
import { PageHead, SearchBox, useModulePage, type ModulePageInputs, type ModuleTexts } from '../sheet/useModulePage';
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
  const { rows, save, confirmDelete } = useModulePage(BESTIARY_KIND, 'name', props, TEXTS);
  const [search, setSearch] = useState('');
  const [sheet, setSheet] = useState<{ key: number; record: EntityRow } | null>(null);
  const [tab, setTab] = useState('biology');
  const matching = useMemo(() => rows.filter((row) => includesText(row.name, search)), [rows, search]);
  const { shown, more } = useIncremental(matching);
  const open = (record: EntityRow) => setSheet({ key: Date.now(), record });

  return (
    <div className="wb-page" data-testid="bestiary-page">
      <PageHead
        onBack={props.onBack}
        title="Bestiario & Flora"
        subtitle="Cataloga criaturas, monstruos, plantas y vida salvaje."
        createLabel="Nueva Entrada"
        createIcon={<Plus size={18} aria-hidden />}
        onCreate={() => open({ novel_id: props.novelId, species_type: DEFAULT_SPECIES_TYPE })}
      />
      <div className="toolbar glass">
        <SearchBox placeholder="Buscar especimen o hábitat..." value={search} onChange={setSearch} />
        <div className="wb-counters">
          <span className="wb-counter">
            Especies <strong>{rows.length}</strong>
          </span>
        </div>
      </div>
      {matching.length === 0 ? <p className="cs-empty">No hay registros en el bestiario aún.</p> : null}
      <div className="wb-card-grid">
        {shown.map((row) => {
          const { risk, lifespan } = cardOf(row);
          return (
            <div key={String(row.id)} className="wb-card glass" role="button" tabIndex={0} data-testid="creature-card" onClick={() => open(row)} onKeyDown={(key) => key.key === 'Enter' && open(row)}>
              <div className="wb-card-image">
                {text(row.image) ? <LocalImage src={text(row.image)} alt="" /> : speciesIcon(row.species_type, 36)}
                <span className="wb-card-corner is-left">
                  <span className="badge">{text(row.species_type)}</span>
                </span>
                {risk.skull ? (
                  <span className="wb-card-corner is-right">
                    <span className="wb-skull" data-testid="skull-badge" aria-label="Letalidad extrema">
                      <Skull size={16} />
                    </span>
                  </span>
                ) : null}
              </div>
              <h3 className="card-title">{text(row.name)}</h3>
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
        <BestiarySheet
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
          locations={props.locations}
        />
      ) : null}
    </div>
  );
}
