import { Link2, UserRound, X } from 'lucide-react';
import { useState } from 'react';
import { LocalImage } from '../../images/useLocalImage';
import { DialogFrame } from '../../ui/dialogs/DialogFrame';
import type { CharacterRow } from '../types';
import { DEFAULT_RELATION_TYPE, RELATION_TYPES } from './relationData';

interface LinkDialogProps {
  open: boolean;
  characterName: string;
  /** The novel's characters other than the current one. */
  candidates: readonly CharacterRow[];
  onConfirm(targets: readonly CharacterRow[], type: string, description: string): void;
  onClose(): void;
}

/**
 * "Establecer Vínculos": one relation type for several characters at once.
 * It stays mounted while hidden, so a cancelled selection is there next time.
 */
export function LinkDialog({ open, characterName, candidates, onConfirm, onClose }: LinkDialogProps) {
  const [search, setSearch] = useState('');
  const [selected, setSelected] = useState<CharacterRow[]>([]);
  const [type, setType] = useState<string>(DEFAULT_RELATION_TYPE);
  const [description, setDescription] = useState('');
  if (!open) return null;

  const wanted = search.toLowerCase();
  const found = wanted === '' ? [] : candidates.filter((character) => (character.name ?? '').toLowerCase().includes(wanted));
  const isSelected = (character: CharacterRow) => selected.some((chosen) => chosen.id === character.id);
  const toggle = (character: CharacterRow) => {
    setSelected(isSelected(character) ? selected.filter((chosen) => chosen.id !== character.id) : [...selected, character]);
    setSearch('');
  };
  const confirm = () => {
    onConfirm(selected, type, description);
    setSelected([]);
    setType(DEFAULT_RELATION_TYPE);
    setDescription('');
  };

  return (
    <DialogFrame onClose={onClose} className="link-dialog" testId="link-dialog">
      {(titleId) => (
        <div className="link-dialog-body">
          <h2 id={titleId} className="dialog-title">
            Establecer Vínculos
          </h2>
          <p className="dialog-message">Selecciona los personajes que forman parte de la red de {characterName}</p>
          {selected.length > 0 ? (
            <div className="chip-row">
              {selected.map((character) => (
                <button key={String(character.id)} type="button" className="chip is-active" onClick={() => toggle(character)}>
                  {character.name} <X size={12} aria-hidden />
                </button>
              ))}
            </div>
          ) : null}
          <input
            className="field"
            placeholder="Buscar personaje por nombre..."
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            autoFocus
          />
          <div className="link-results">
            {wanted === '' ? (
              <p className="muted small">Escribe para buscar resultados</p>
            ) : (
              found.map((character) => (
                <button
                  key={String(character.id)}
                  type="button"
                  className={`link-result ${isSelected(character) ? 'is-selected' : ''}`}
                  onClick={() => toggle(character)}
                >
                  <span className="link-portrait">
                    {character.image ? <LocalImage src={character.image} alt="" /> : <UserRound size={18} aria-hidden />}
                  </span>
                  <span>{character.name}</span>
                  <span className="muted small">PERSONAJE</span>
                </button>
              ))
            )}
          </div>
          <label className="field-label">
            Relación
            <select className="field" value={type} onChange={(event) => setType(event.target.value)}>
              {RELATION_TYPES.map((kind) => (
                <option key={kind.type} value={kind.type}>
                  {kind.type}
                </option>
              ))}
            </select>
          </label>
          <label className="field-label">
            Descripción
            <input className="field" placeholder="..." value={description} onChange={(event) => setDescription(event.target.value)} />
          </label>
          <div className="dialog-actions">
            <button type="button" className="button button-ghost" onClick={onClose}>
              Cancelar
            </button>
            <button type="button" className="button button-primary" disabled={selected.length === 0} onClick={confirm}>
              <Link2 size={15} aria-hidden /> Confirmar{selected.length > 0 ? ` (${selected.length})` : ''}
            </button>
          </div>
        </div>
      )}
    </DialogFrame>
  );
}
