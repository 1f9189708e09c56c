import { Plus, Trash2 } from 'lucide-react';
import { newAttribute } from '../../characters/lists';
import type { CustomAttribute } from '../../characters/types';

interface AttributeListProps {
  title: string;
  addLabel: string;
  namePlaceholder: string;
  valuePlaceholder: string;
  empty: readonly string[];
  attributes: readonly CustomAttribute[];
  onChange(attributes: CustomAttribute[]): void;
}

/** Fields the writer names, edited in place by id. */
export function AttributeList({ title, addLabel, namePlaceholder, valuePlaceholder, empty, attributes, onChange }: AttributeListProps) {
  const edit = (id: string, change: Partial<CustomAttribute>) =>
    onChange(attributes.map((attribute) => (attribute.id === id ? { ...attribute, ...change } : attribute)));
  return (
    <section className="cs-panel glass" data-testid="custom-attributes">
      <h3 className="cs-panel-title">{title}</h3>
      <button type="button" className="button button-ghost button-small cs-panel-action" onClick={() => onChange([...attributes, newAttribute()])}>
        <Plus size={14} aria-hidden /> {addLabel}
      </button>
      {attributes.length === 0 ? (
        <div className="cs-empty">
          {empty.map((line) => (
            <p key={line}>{line}</p>
          ))}
        </div>
      ) : null}
      {attributes.map((attribute) => (
        <div key={attribute.id} className="cs-attribute" data-testid="attribute">
          <input className="field wb-borderless" aria-label="Nombre del atributo" placeholder={namePlaceholder} value={attribute.name} onChange={(event) => edit(attribute.id, { name: event.target.value })} />
          <input className="field wb-borderless" aria-label="Valor del atributo" placeholder={valuePlaceholder} value={attribute.value} onChange={(event) => edit(attribute.id, { value: event.target.value })} />
          <button type="button" className="icon-button" aria-label={`Eliminar ${attribute.name}`} onClick={() => onChange(attributes.filter((other) => other.id !== attribute.id))}>
            <Trash2 size={16} />
          </button>
        </div>
      ))}
    </section>
  );
}

/** The stored attribute list, keeping only well-formed entries. */
export function attributesOf(value: unknown): CustomAttribute[] {
  if (!Array.isArray(value)) return [];
  return value.filter(
    (entry): entry is CustomAttribute =>
      typeof entry === 'object' && entry !== null && typeof (entry as CustomAttribute).id === 'string',
  );
}
