import { RefreshCw } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { hasHost } from '../store/bridge';
import { processRestart, updaterCheck, updaterDownloadAndInstall, type UpdateDownloadEvent, type UpdateOffer } from '../store/hostCommands';

type PanelState = 'idle' | 'checking' | 'upToDate' | 'available' | 'error';

/** Bytes received against the size announced; without one the bar cannot say how far it is. */
export interface DownloadProgress {
  received: number;
  total: number | null;
}

/** Whole percent, or null when the server announced no usable size. */
export function progressPercent({ received, total }: DownloadProgress): number | null {
  if (total === null || !(total > 0)) return null;
  return Math.min(100, Math.floor((received / total) * 100));
}

export function nextProgress(progress: DownloadProgress, event: UpdateDownloadEvent): DownloadProgress {
  switch (event.event) {
    case 'Started': {
      const length = event.data.contentLength;
      return { received: 0, total: typeof length === 'number' && Number.isFinite(length) && length > 0 ? length : null };
    }
    case 'Progress':
      return { ...progress, received: progress.received + event.data.chunkLength };
    case 'Finished':
      return { received: progress.total ?? progress.received, total: progress.total ?? progress.received };
  }
}

const megabytes = (bytes: number) => `${(bytes / 1024 / 1024).toFixed(1)} MB`;

function errorMessage(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message : '';
  return message || fallback;
}

/** Checks for a newer version and installs it on request; nothing runs on its own. */
export function UpdatePanel() {
  const [state, setState] = useState<PanelState>('idle');
  const [offer, setOffer] = useState<UpdateOffer | null>(null);
  const [error, setError] = useState('');
  const [installing, setInstalling] = useState(false);
  const [progress, setProgress] = useState<DownloadProgress>({ received: 0, total: null });
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const check = async () => {
    setState('checking');
    setError('');
    if (!hasHost()) {
      setTimeout(() => mounted.current && setState('upToDate'), 1500);
      return;
    }
    try {
      const found = await updaterCheck();
      if (!mounted.current) return;
      setOffer(found);
      setState(found ? 'available' : 'upToDate');
    } catch (failure) {
      console.error('Update check failed:', failure);
      if (!mounted.current) return;
      setError(errorMessage(failure, 'Error al buscar actualizaciones'));
      setState('error');
    }
  };

  const install = async () => {
    if (!offer || installing) return;
    setInstalling(true);
    setProgress({ received: 0, total: null });
    try {
      await updaterDownloadAndInstall(offer.rid, (event) => setProgress((current) => nextProgress(current, event)));
      await processRestart();
    } catch (failure) {
      console.error('Update failed:', failure);
      if (!mounted.current) return;
      setError(errorMessage(failure, 'Error durante la actualización'));
      setState('error');
      setInstalling(false);
    }
  };

  const busy = state === 'checking' || installing;
  const percent = progressPercent(progress);
  return (
    <section className="settings-card glass update-panel" data-testid="update-panel">
      <div className="update-head">
        <div>
          <h3 className="card-title">Actualizaciones del Sistema</h3>
          <p className="muted">Mantén tu Quillmere al día con las últimas funciones y correcciones de seguridad.</p>
        </div>
        <RefreshCw size={20} aria-hidden className={busy ? 'spin' : 'update-icon'} />
      </div>
      <div className="update-body" data-state={state}>
        {state === 'idle' ? (
          <button type="button" className="button button-primary" onClick={check}>
            <RefreshCw size={16} aria-hidden /> Buscar Actualizaciones
          </button>
        ) : null}
        {state === 'checking' ? <p className="muted">Buscando nuevas versiones...</p> : null}
        {state === 'upToDate' ? (
          <>
            <p className="update-ok">¡Tu sistema está actualizado!</p>
            <button type="button" className="link-button" onClick={check}>
              Buscar de nuevo
            </button>
          </>
        ) : null}
        {state === 'available' && offer ? (
          <>
            <p className="update-version">Nueva versión disponible: {offer.version}</p>
            <p className="muted update-notes">{offer.body || 'Se han detectado mejoras de rendimiento y nuevas características.'}</p>
            {installing ? (
              <div className="update-progress">
                <div className="update-progress-line">
                  <span>Descargando...</span>
                  <span data-testid="update-progress">{percent === null ? megabytes(progress.received) : `${percent}%`}</span>
                </div>
                <div
                  className={`progress-track ${percent === null ? 'is-indeterminate' : ''}`}
                  role="progressbar"
                  aria-valuemin={0}
                  aria-valuemax={100}
                  aria-valuenow={percent ?? undefined}
                >
                  <div className="progress-fill" style={percent === null ? undefined : { width: `${percent}%` }} />
                </div>
              </div>
            ) : (
              <button type="button" className="button button-primary" onClick={install}>
                <RefreshCw size={16} aria-hidden /> Instalar y Reiniciar
              </button>
            )}
          </>
        ) : null}
        {state === 'error' ? (
          <>
            <p className="update-error">Error en la búsqueda</p>
            <p className="muted" data-testid="update-error">
              {error}
            </p>
            <button type="button" className="link-button" onClick={check}>
              Intentar nuevamente
            </button>
          </>
        ) : null}
      </div>
    </section>
  );
}
