import { Plus, X } from 'lucide-react';
import { newAttribute, updateAt, withoutIndex } from '../lists';
import type { CustomAttribute } from '../types';
import type { SheetEditing } from './editing';
import { Panel } from './fields';

/** "Atributos Personalizados": fields the writer names. */
export function CustomAttributes({ editing }: { editing: SheetEditing }) {
  const attributes = editing.profile.customAttributes;
  const setAttributes = (change: (list: CustomAttribute[]) => CustomAttribute[]) =>
    editing.changeProfile((profile) => ({ ...profile, customAttributes: change(profile.customAttributes) }));
  return (
    <Panel title="Atributos Personalizados">
      <button type="button" className="button button-ghost button-small cs-panel-action" onClick={() => setAttributes((list) => [...list, newAttribute()])}>
        <Plus size={14} aria-hidden /> Añadir Campo
      </button>
      {attributes.length === 0 ? <p className="cs-empty">No hay atributos personalizados definidos.</p> : null}
      {attributes.map((attribute, index) => (
        <div key={attribute.id ?? index} className="cs-attribute" data-testid="attribute">
          <input
            className="field"
            aria-label="Nombre del atributo"
            placeholder="Nombre del Atributo..."
            value={attribute.name}
            onChange={(event) => setAttributes((list) => updateAt(list, index, { name: event.target.value }))}
          />
          <input
            className="field"
            aria-label="Valor del atributo"
            placeholder="Valor (ej: Religión, Secreto, Nivel...)"
            value={attribute.value}
            onChange={(event) => setAttributes((list) => updateAt(list, index, { value: event.target.value }))}
          />
          <button type="button" className="icon-button" aria-label={`Eliminar ${attribute.name}`} onClick={() => setAttributes((list) => withoutIndex(list, index))}>
            <X size={16} />
          </button>
        </div>
      ))}
    </Panel>
  );
}
