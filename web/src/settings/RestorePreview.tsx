import { ArchiveRestore } from 'lucide-react';
import type { BackupSummary } from '../store/backupArchive';
import { DialogFrame, DialogHeading } from '../ui/dialogs/DialogFrame';

const count = new Intl.NumberFormat('es-MX');

function backupDate(timestamp: string | null): string {
  const date = timestamp ? new Date(timestamp) : null;
  if (!date || Number.isNaN(date.getTime())) return 'fecha desconocida';
  return date.toLocaleString('es-MX', { dateStyle: 'long', timeStyle: 'short' });
}

interface RestorePreviewProps {
  summary: BackupSummary;
  /** Where the current library will be copied first; null without the host. */
  safetyFolder: string | null;
  onConfirm(): void;
  /** Closed without restoring. */
  onClose(): void;
}

/** What the chosen file holds, shown before anything is replaced. */
export function RestorePreview({ summary, safetyFolder, onConfirm, onClose }: RestorePreviewProps) {
  return (
    <DialogFrame onClose={onClose} className="dialog-small tone-danger" testId="restore-preview">
      {(titleId) => (
        <>
          <DialogHeading icon={<ArchiveRestore size={22} aria-hidden />} titleId={titleId} title="Contenido del respaldo" subtitle={`Copia del ${backupDate(summary.timestamp)}`} />
          <dl className="restore-figures">
            <div>
              <dt>Novelas</dt>
              <dd data-testid="preview-novels">{count.format(summary.novels)}</dd>
            </div>
            <div>
              <dt>Capítulos</dt>
              <dd data-testid="preview-chapters">{count.format(summary.chapters)}</dd>
            </div>
            <div>
              <dt>Personajes</dt>
              <dd data-testid="preview-characters">{count.format(summary.characters)}</dd>
            </div>
            <div>
              <dt>Palabras</dt>
              <dd data-testid="preview-words">{count.format(summary.words)}</dd>
            </div>
          </dl>
          {summary.titles.length > 0 ? (
            <ul className="restore-titles" data-testid="preview-titles">
              {summary.titles.map((title, index) => (
                <li key={index}>{title}</li>
              ))}
              {summary.moreTitles > 0 ? <li className="muted">y {summary.moreTitles} más</li> : null}
            </ul>
          ) : null}
          <p className="dialog-message">
            Todos los datos actuales se reemplazarán por los de este archivo.
            {safetyFolder ? ` Antes se guardará una copia de tu biblioteca actual en ${safetyFolder}, para poder deshacerlo.` : ''}
          </p>
          <div className="dialog-actions">
            <button type="button" className="button button-ghost" onClick={onClose}>
              Cancelar
            </button>
            <button
              type="button"
              className="button button-tone"
              autoFocus
              onClick={onConfirm}
            >
              Restaurar este respaldo
            </button>
          </div>
        </>
      )}
    </DialogFrame>
  );
}
