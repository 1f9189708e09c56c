import { History, Loader2, RotateCcw } from 'lucide-react';
import { useEffect, useState } from 'react';
import { listAutoBackups, type AutoBackupEntry } from '../store/autoBackup';

const count = new Intl.NumberFormat('es-MX');
const decimal = new Intl.NumberFormat('es-MX', { maximumFractionDigits: 1 });

function backupDate(time: Date): string {
  return time.toLocaleString('es-MX', { dateStyle: 'long', timeStyle: 'short' });
}

function fileSize(bytes: number): string {
  if (bytes < 1024) return `${count.format(bytes)} B`;
  if (bytes < 1024 * 1024) return `${decimal.format(bytes / 1024)} KB`;
  return `${decimal.format(bytes / 1024 / 1024)} MB`;
}

function amount(value: number, one: string, many: string): string {
  return `${count.format(value)} ${value === 1 ? one : many}`;
}

function contents(entry: AutoBackupEntry): string {
  const summary = entry.record?.summary;
  if (!summary) return 'contenido desconocido';
  return [
    amount(summary.novels, 'novela', 'novelas'),
    amount(summary.chapters, 'capítulo', 'capítulos'),
    amount(summary.characters, 'personaje', 'personajes'),
  ].join(' · ');
}

interface AutoBackupListProps {
  restoring: boolean;
  /** Opens the named backup's preview; the restore itself asks there. */
  onRestore(name: string): void;
}

/** The automatic backups kept in the configuration folder, newest first, each restorable. */
export function AutoBackupList({ restoring, onRestore }: AutoBackupListProps) {
  const [entries, setEntries] = useState<AutoBackupEntry[] | null>(null);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    let active = true;
    listAutoBackups().then(
      (found) => active && setEntries(found),
      (error: unknown) => {
        console.error('Error listing automatic backups:', error);
        if (active) setFailed(true);
      },
    );
    return () => {
      active = false;
    };
  }, []);

  const body = (() => {
    if (failed) return <p className="update-error">No se pudieron leer las copias automáticas.</p>;
    if (!entries) return <Loader2 size={20} className="spin" aria-label="Cargando" />;
    if (entries.length === 0) return <p className="muted">Todavía no hay copias automáticas.</p>;
    return (
      <ul className="auto-backup-list">
        {entries.map((entry) => (
          <li key={entry.name} className="auto-backup" data-testid="auto-backup" data-name={entry.name}>
            <div className="auto-backup-text">
              <strong>{backupDate(entry.time)}</strong>
              <span className="muted">
                {fileSize(entry.size)} · {contents(entry)}
              </span>
            </div>
            <button type="button" className="button button-ghost" disabled={restoring} onClick={() => onRestore(entry.name)}>
              <RotateCcw size={16} aria-hidden /> Restaurar
            </button>
          </li>
        ))}
      </ul>
    );
  })();

  return (
    <section className="settings-card glass" data-testid="auto-backups">
      <div className="update-head">
        <h3 className="card-title">Copias automáticas</h3>
        <History size={20} className="update-icon" aria-hidden />
      </div>
      <p className="muted">
        Quillmere guarda una copia al abrirse (una al día) y otra al cerrarse, y comprueba cada una antes de borrar las antiguas. Se
        conservan las de los últimos 7 días y una por semana de las 4 semanas anteriores.
      </p>
      {body}
    </section>
  );
}
