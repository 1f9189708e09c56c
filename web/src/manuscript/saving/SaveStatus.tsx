import { AlertTriangle, Check, Loader2, X } from 'lucide-react';
import type { SaveState } from './saver';
import './saving.css';

/** The words of the state: "Guardado" only once everything is stored. */
export function saveStateLabel(state: SaveState): string {
  if (state.phase === 'writing' || (state.phase === 'waiting' && state.error === null)) return 'Guardando…';
  return state.error === null ? 'Guardado' : 'Sin guardar';
}

/** The small indicator beside the tools. */
export function SaveIndicator({ state }: { state: SaveState }) {
  const label = saveStateLabel(state);
  const tone = label === 'Guardado' ? 'is-saved' : label === 'Sin guardar' ? 'is-unsaved' : 'is-saving';
  return (
    <span
      className={`save-indicator ${tone}`}
      data-testid="save-indicator"
      role="status"
      title={state.error === null ? undefined : `Sin guardar: ${state.error}`}
    >
      {tone === 'is-saved' ? <Check size={13} aria-hidden /> : null}
      {tone === 'is-saving' ? <Loader2 size={13} className="spin" aria-hidden /> : null}
      {tone === 'is-unsaved' ? <AlertTriangle size={13} aria-hidden /> : null}
      {label}
    </span>
  );
}

/** Stays on screen while a failed write is not yet made good. */
export function SaveFailureNotice({ error, what = 'Tu texto' }: { error: string | null; what?: string }) {
  if (error === null) return null;
  return (
    <div className="save-notice is-unsaved" role="alert" data-testid="save-notice">
      <AlertTriangle size={16} aria-hidden />
      <span>
        <strong>Sin guardar: {error}.</strong> {what} sigue aquí; volveremos a intentarlo en unos segundos.
      </span>
    </div>
  );
}

/** A message the writer closes: what a save found and how it was kept. */
export function SaveMessage({ message, onClose }: { message: string | null; onClose(): void }) {
  if (message === null) return null;
  return (
    <div className="save-notice is-info" role="status" data-testid="save-message">
      <AlertTriangle size={16} aria-hidden />
      <span>{message}</span>
      <button type="button" className="icon-button" aria-label="Cerrar aviso" onClick={onClose}>
        <X size={14} />
      </button>
    </div>
  );
}
