import { Archive, AlertTriangle, Check, Trash2, type LucideIcon } from 'lucide-react';
import { DialogFrame, DialogHeading } from './DialogFrame';

export interface ConfirmationOptions {
  title: string;
  message: string;
  onConfirm(): void;
  /** "danger" (default), "warning", "success"; any other value is neutral. */
  type?: string;
  confirmText?: string;
  cancelText?: string;
}

interface Tone {
  name: 'danger' | 'warning' | 'success' | 'neutral';
  Icon: LucideIcon;
}

export function confirmationTone(type: string | undefined): Tone {
  switch (type ?? 'danger') {
    case 'danger':
      return { name: 'danger', Icon: Trash2 };
    case 'warning':
      return { name: 'warning', Icon: AlertTriangle };
    case 'success':
      return { name: 'success', Icon: Check };
    default:
      return { name: 'neutral', Icon: Archive };
  }
}

export function ConfirmationDialog({ options, onClose }: { options: ConfirmationOptions; onClose(): void }) {
  const { name, Icon } = confirmationTone(options.type);
  const confirm = () => {
    options.onConfirm();
    onClose();
  };
  return (
    <DialogFrame onClose={onClose} className={`dialog-small tone-${name}`} testId="confirmation-dialog">
      {(titleId) => (
        <>
          <DialogHeading
            icon={<Icon size={22} aria-hidden />}
            titleId={titleId}
            title={options.title}
            subtitle="Confirmación Requerida"
          />
          <p className="dialog-message">{options.message}</p>
          <div className="dialog-actions">
            <button type="button" className="button button-ghost" onClick={onClose}>
              {options.cancelText ?? 'Cancelar'}
            </button>
            <button type="button" className="button button-tone" onClick={confirm} autoFocus>
              {options.confirmText ?? 'Confirmar'}
            </button>
          </div>
        </>
      )}
    </DialogFrame>
  );
}
