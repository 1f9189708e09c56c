import { useState } from 'react';
import { DialogFrame } from '../ui/dialogs/DialogFrame';

export interface ConnectionKind {
  type: string;
  color: string;
}

export interface ConnectionDialogProps {
  title: string;
  typeLabel: string;
  kinds: readonly ConnectionKind[];
  descriptionLabel: string;
  descriptionPlaceholder: string;
  initial: { type: string; description: string };
  onSave(type: string, description: string): void;
  onClose(): void;
}

/** A typed link between two nodes of a graph: its kind (each with its colour) and a description. */
export function ConnectionDialog(props: ConnectionDialogProps) {
  const { title, typeLabel, kinds, descriptionLabel, descriptionPlaceholder, initial, onSave, onClose } = props;
  const [type, setType] = useState(initial.type);
  const [description, setDescription] = useState(initial.description);
  return (
    <DialogFrame onClose={onClose} className="dialog-small" testId="connection-dialog">
      {(titleId) => (
        <form
          onSubmit={(event) => {
            event.preventDefault();
            onSave(type, description);
          }}
        >
          <h2 id={titleId} className="dialog-title">
            {title}
          </h2>
          <fieldset className="connection-kinds">
            <legend className="field-label">{typeLabel}</legend>
            {kinds.map((kind) => (
              <button
                key={kind.type}
                type="button"
                className={`connection-kind ${kind.type === type ? 'is-selected' : ''}`}
                style={{ borderColor: kind.type === type ? kind.color : undefined }}
                aria-pressed={kind.type === type}
                onClick={() => setType(kind.type)}
              >
                <span className="connection-kind-dot" style={{ background: kind.color }} aria-hidden />
                {kind.type}
              </button>
            ))}
          </fieldset>
          <label className="field-label">
            {descriptionLabel}
            <textarea
              className="field"
              value={description}
              placeholder={descriptionPlaceholder}
              onChange={(event) => setDescription(event.target.value)}
            />
          </label>
          <div className="dialog-actions">
            <button type="button" className="button button-ghost" onClick={onClose}>
              Cancelar
            </button>
            <button type="submit" className="button button-primary">
              Guardar
            </button>
          </div>
        </form>
      )}
    </DialogFrame>
  );
}
