import { BookOpen, GitBranch, History, Link2, RefreshCw } from 'lucide-react';
import { useModals } from '../../ui/services/ModalProvider';
import { DialogFrame, DialogHeading } from '../../ui/dialogs/DialogFrame';
import { findById, text } from '../../world/sheet/records';
import type { CharacterRow, NovelRow } from '../types';
import { sagaVersions, syncedBiography, syncedOn, versionNovelTitle } from './sagaVersions';

interface SagaVersionsDialogProps {
  /** The sheet's working row. */
  row: CharacterRow;
  allCharacters: readonly CharacterRow[];
  allNovels: readonly NovelRow[];
  /** Replaces the working row's biography. */
  onBiography(biography: string): void;
  onClose(): void;
}

/** "Evolución en la Saga": the character's rows in other books, and taking a biography over from one. */
export function SagaVersionsDialog({ row, allCharacters, allNovels, onBiography, onClose }: SagaVersionsDialogProps) {
  const { showToast } = useModals();
  const versions = sagaVersions(row, allCharacters);

  const synchronise = (version: CharacterRow) => {
    onBiography(syncedBiography(row.biography, version));
    const novel = findById(allNovels, version.novel_id);
    showToast(`Datos base sincronizados desde ${novel?.title || 'la saga'}`, 'success');
  };

  const linkNew = () => {
    onClose();
    showToast("Usa la 'Biblioteca de la Saga' para importar o crear variaciones vinculadas.", 'success');
  };

  return (
    <DialogFrame onClose={onClose} className="dialog-wide saga-dialog" testId="saga-versions-dialog">
      {(titleId) => (
        <>
          <DialogHeading
            icon={<History size={20} />}
            iconTone="tone-brand"
            titleId={titleId}
            title="Evolución en la Saga"
            subtitle={`Cronología de cambios para ${row.name ?? ''}`}
          />
          {versions.length === 0 ? (
            <div className="saga-empty">
              <GitBranch size={30} aria-hidden />
              <strong>Sin Variaciones de Saga</strong>
              <p className="muted">Este personaje aún no tiene otras versiones registradas en la cronología global de tus obras.</p>
            </div>
          ) : (
            <ol className="saga-versions">
              {versions.map(({ character, isCurrent, isLocalDuplicate }, index) => (
                <li key={String(character.id ?? `current-${index}`)} className={`saga-version ${isCurrent ? 'is-current' : ''}`} data-testid="saga-version">
                  <div className="saga-version-head">
                    <BookOpen size={16} aria-hidden />
                    <strong className="saga-novel">{versionNovelTitle(character, allNovels)}</strong>
                    <span className={`badge ${isCurrent ? 'badge-brand' : ''}`}>{isCurrent ? 'Instancia Actual' : 'Versión Relacionada'}</span>
                    {isLocalDuplicate ? <span className="badge saga-duplicate">Duplicado Local</span> : null}
                  </div>
                  <p className="saga-synced">
                    Sincronizado <span>{syncedOn(character.updated_at)}</span>
                  </p>
                  <p className="saga-description">{text(character.description) || 'Este personaje no tiene una descripción base en esta entrega.'}</p>
                  <div className="saga-version-foot">
                    <span className="saga-role">{text(character.role) || 'Papel Variable'}</span>
                    {isCurrent ? null : (
                      <button type="button" className="button button-ghost button-small" onClick={() => synchronise(character)}>
                        <RefreshCw size={14} aria-hidden /> Sincronizar Historia
                      </button>
                    )}
                  </div>
                </li>
              ))}
            </ol>
          )}
          <div className="saga-foot">
            <p className="muted">
              Las variaciones de saga permiten que un personaje evolucione a través de diferentes libros manteniendo su esencia y conexiones.
            </p>
            <button type="button" className="button button-primary" onClick={linkNew}>
              <Link2 size={16} aria-hidden /> Vincular Nueva Variación
            </button>
          </div>
        </>
      )}
    </DialogFrame>
  );
}
