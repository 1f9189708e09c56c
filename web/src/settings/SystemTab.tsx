import { Database, Download, Upload } from 'lucide-react';
import { useRef } from 'react';
import { hasHost } from '../store/bridge';
import { AutoBackupList } from './AutoBackupList';
import { FileInput } from './FileInput';
import { UpdatePanel } from './UpdatePanel';

interface SystemTabProps {
  saving: boolean;
  restoring: boolean;
  onBackup(): void;
  /** Asks first; `pickFile` opens the file picker once the writer agrees. */
  onRestore(pickFile: () => void): void;
  onFileChosen(file: File): void;
  /** Opens an automatic backup's preview. */
  onRestoreAutomatic(name: string): void;
}

export function SystemTab({ saving, restoring, onBackup, onRestore, onFileChosen, onRestoreAutomatic }: SystemTabProps) {
  const picker = useRef<HTMLInputElement>(null);
  return (
    <div className="settings-column">
      <section className="settings-notice">
        <Database size={20} aria-hidden />
        <div>
          <strong>Gestión de Copias de Seguridad</strong>
          <p>
            Este archivo contiene toda la <strong>base de datos textual</strong>: novelas, capítulos, fichas de personajes y configuración.
          </p>
          <p className="settings-warning">
            <strong>⚠️ Importante: Imágenes no incluidas</strong>
          </p>
          <p>
            Las imágenes (portadas, avatares) se guardan en tu carpeta de <strong>Documentos/Quillmere</strong>. Debes copiar esa carpeta
            manualmente si cambias de equipo.
            <br />
            <br />
            <strong>Auto-Recuperación:</strong> Si restauras este backup en otro PC, el sistema reconectará las imágenes automáticamente siempre
            que la carpeta <code>Quillmere</code> exista en tus Documentos.
          </p>
        </div>
      </section>
      <UpdatePanel />
      <div className="settings-pair">
        <section className="settings-card glass">
          <h3 className="card-title">Crear Respaldo</h3>
          <button type="button" className="button button-primary" disabled={saving} onClick={onBackup}>
            <Download size={16} aria-hidden /> {saving ? 'Generando...' : 'Descargar Backup Completo'}
          </button>
        </section>
        <section className="settings-card glass">
          <h3 className="card-title">Restaurar Datos</h3>
          <p className="muted">
            Importa un archivo de respaldo. <strong>Esta acción borrará los datos actuales.</strong>
          </p>
          <button type="button" className="button button-ghost" disabled={restoring} onClick={() => onRestore(() => picker.current?.click())}>
            <Upload size={16} aria-hidden /> {restoring ? 'Restaurando...' : 'Importar Backup'}
          </button>
          <FileInput inputRef={picker} accept=".zip" testId="restore-input" onFile={onFileChosen} />
        </section>
      </div>
      {hasHost() ? <AutoBackupList restoring={restoring} onRestore={onRestoreAutomatic} /> : null}
    </div>
  );
}
