import { X } from 'lucide-react';
import type { ReactNode } from 'react';

/** One of the panels inside the editor: 320 wide, with its title and a close button. */
export function PanelFrame({ title, onClose, children, testId }: { title: ReactNode; onClose(): void; children: ReactNode; testId: string }) {
  return (
    <aside className="editor-panel" data-testid={testId}>
      <div className="editor-panel-head">
        <h3 className="editor-panel-title">{title}</h3>
        <button type="button" className="icon-button" aria-label="Cerrar panel" onClick={onClose}>
          <X size={16} />
        </button>
      </div>
      <div className="editor-panel-body">{children}</div>
    </aside>
  );
}
