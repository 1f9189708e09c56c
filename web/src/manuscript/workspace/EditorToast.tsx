import { CheckCircle2, X, XCircle } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';

export type EditorToastType = 'success' | 'error';

interface EditorToastMessage {
  /** A new id per message, so a repeated message restarts its three seconds. */
  id: number;
  message: string;
  type: EditorToastType;
}

const TOAST_MS = 3000;
let nextId = 1;

/** The workspace's one message at the bottom right, shown for three seconds. */
export function useEditorToast() {
  const [toast, setToast] = useState<EditorToastMessage | null>(null);

  useEffect(() => {
    if (!toast) return;
    const timer = setTimeout(() => setToast(null), TOAST_MS);
    return () => clearTimeout(timer);
  }, [toast]);

  const show = useCallback((message: string, type: EditorToastType) => setToast({ id: nextId++, message, type }), []);
  const close = useCallback(() => setToast(null), []);
  return { toast, show, close };
}

export function EditorToast({ toast, onClose }: { toast: EditorToastMessage | null; onClose(): void }) {
  if (!toast) return null;
  const success = toast.type === 'success';
  return (
    <div className={`editor-toast editor-toast-${toast.type}`} role="status" data-testid="editor-toast">
      {success ? <CheckCircle2 size={20} aria-hidden /> : <XCircle size={20} aria-hidden />}
      <div className="editor-toast-body">
        <strong>{success ? 'Éxito' : 'Error'}</strong>
        <p>{toast.message}</p>
      </div>
      <button type="button" className="icon-button" aria-label="Cerrar" onClick={onClose}>
        <X size={14} />
      </button>
    </div>
  );
}
