import { useEffect, useId, type ReactNode } from 'react';
import { X } from 'lucide-react';

interface DialogFrameProps {
  /** Builds the dialog's content; the id names its title for assistive technology. */
  children: (titleId: string) => ReactNode;
  onClose(): void;
  className?: string;
  testId?: string;
}

/**
 * The dimmed backdrop and glass panel every dialog sits in. A press on the
 * backdrop, the close button or Escape closes without confirming.
 */
export function DialogFrame({ children, onClose, className, testId }: DialogFrameProps) {
  const titleId = useId();

  useEffect(() => {
    const closeOnEscape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('keydown', closeOnEscape);
    return () => document.removeEventListener('keydown', closeOnEscape);
  }, [onClose]);

  return (
    <div
      className="dialog-backdrop"
      // Pressing inside the panel and releasing outside must not close it, so
      // only a press that starts on the backdrop itself counts.
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        className={`dialog-panel glass ${className ?? ''}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        data-testid={testId}
      >
        <button type="button" className="dialog-close icon-button" aria-label="Cerrar" onClick={onClose}>
          <X size={18} />
        </button>
        {children(titleId)}
      </div>
    </div>
  );
}

interface DialogHeadingProps {
  icon: ReactNode;
  /** Extra class of the icon's badge ("tone-brand"); without one it takes the dialog's tone. */
  iconTone?: string;
  titleId: string;
  title: ReactNode;
  subtitle?: string;
}

/** The icon badge, title and optional subtitle at the top of a dialog. */
export function DialogHeading({ icon, iconTone, titleId, title, subtitle }: DialogHeadingProps) {
  const heading = (
    <h2 id={titleId} className="dialog-title">
      {title}
    </h2>
  );
  return (
    <div className="dialog-heading">
      <span className={iconTone ? `dialog-icon ${iconTone}` : 'dialog-icon'}>{icon}</span>
      {subtitle === undefined ? (
        heading
      ) : (
        <div>
          {heading}
          <p className="dialog-subtitle">{subtitle}</p>
        </div>
      )}
    </div>
  );
}
