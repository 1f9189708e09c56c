import { ArrowUpCircle, DatabaseZap, FileLock, FileWarning, RotateCw, type LucideIcon } from 'lucide-react';
import { useEffect, useId, useState, type ReactNode } from 'react';
import { DatabaseStartupError, getDb, type StartupFailureKind } from '../store/db';
import { DialogHeading } from './dialogs/DialogFrame';
import './startupFailure.css';

interface FailureText {
  icon: LucideIcon;
  tone: string;
  title: string;
  what: string;
  steps: string[];
}

const TEXTS: Record<StartupFailureKind, FailureText> = {
  damaged: {
    icon: FileWarning,
    tone: 'tone-danger',
    title: 'Tu base de datos está dañada',
    what: 'El archivo donde se guardan tus novelas no es una base de datos válida o tiene partes ilegibles, así que no se puede abrir.',
    steps: [
      'Cierra la aplicación y mueve el archivo dañado a otra carpeta. Guárdalo: puede servir para recuperar texto.',
      'Vuelve a abrir la aplicación: empezará con una biblioteca vacía.',
      'Restaura tu última copia de seguridad desde Ajustes.',
    ],
  },
  readonly: {
    icon: FileLock,
    tone: 'tone-warning',
    title: 'Tu base de datos es de solo lectura',
    what: 'El archivo donde se guardan tus novelas solo se puede leer: nada de lo que escribieras podría guardarse.',
    steps: [
      'Comprueba los permisos del archivo y de su carpeta: tu usuario debe poder escribir en ellos.',
      'Si el disco está montado como solo lectura, vuelve a montarlo con permiso de escritura.',
      'Después pulsa «Reintentar».',
    ],
  },
  unreadable: {
    icon: DatabaseZap,
    tone: 'tone-danger',
    title: 'No se pudo abrir tu base de datos',
    what: 'El archivo donde se guardan tus novelas no se pudo abrir.',
    steps: [
      'Comprueba que el archivo existe, que no es una carpeta y que tu usuario puede leerlo y escribirlo.',
      'Si otra copia de la aplicación está abierta, ciérrala.',
      'Si el archivo está dañado, restaura tu última copia de seguridad.',
      'Después pulsa «Reintentar».',
    ],
  },
  newer: {
    icon: ArrowUpCircle,
    tone: 'tone-brand',
    title: 'Tu base de datos es de una versión más reciente',
    what: 'Tus novelas se guardaron con una versión más nueva de la aplicación. Esta versión no la abre para no estropear lo que aquella guardó.',
    steps: ['Actualiza la aplicación a la última versión y vuelve a abrirla.'],
  },
};

/** The whole window, instead of the screens, when the database cannot be used. */
export function StartupFailure({ failure }: { failure: DatabaseStartupError }) {
  const titleId = useId();
  const text = TEXTS[failure.kind];
  const Icon = text.icon;
  return (
    <main className="startup-failure">
      <section
        className={`dialog-panel dialog-wide glass startup-failure-panel ${text.tone}`}
        role="alert"
        aria-labelledby={titleId}
        data-testid="startup-failure"
        data-kind={failure.kind}
      >
        <DialogHeading icon={<Icon size={24} />} titleId={titleId} title={text.title} subtitle="No se pudo iniciar" />
        <p className="dialog-message">{text.what}</p>
        <p className="eyebrow startup-failure-label">Archivo</p>
        <code className="startup-failure-path">{failure.file ?? 'quillmere.db, en la carpeta de configuración de la aplicación'}</code>
        <p className="startup-failure-safe">No se ha cambiado nada: el archivo sigue exactamente como estaba.</p>
        <p className="eyebrow startup-failure-label">Qué puedes hacer</p>
        <ol className="startup-failure-steps">
          {text.steps.map((step) => (
            <li key={step}>{step}</li>
          ))}
        </ol>
        <details className="startup-failure-detail">
          <summary>Detalle técnico</summary>
          <code>{failure.message}</code>
        </details>
        <div className="dialog-actions">
          <button type="button" className="button button-ghost" onClick={() => window.location.reload()}>
            <RotateCw size={16} aria-hidden />
            Reintentar
          </button>
        </div>
      </section>
    </main>
  );
}

/**
 * Shows the screens while the database opens, and the failure in their place
 * when it cannot be used, so the window never waits on a database that will
 * not come.
 */
export function StartupGate({ children }: { children: ReactNode }) {
  const [failure, setFailure] = useState<DatabaseStartupError | null>(null);

  useEffect(() => {
    let active = true;
    getDb().catch((error: unknown) => {
      if (!(error instanceof DatabaseStartupError)) return; // the screens report their own load failures
      console.error('Database startup failed:', error);
      if (active) setFailure(error);
    });
    return () => {
      active = false;
    };
  }, []);

  return failure ? <StartupFailure failure={failure} /> : children;
}
