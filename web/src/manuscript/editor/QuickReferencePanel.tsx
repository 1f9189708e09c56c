import { Users } from 'lucide-react';
import { useState } from 'react';
import type { CharacterRow } from '../../characters/types';
import { CharacterAvatar } from '../workspace/CharacterAvatar';
import { PanelFrame } from './PanelFrame';

/** " Elenco": the novel's cast at a glance, one character at a time in detail. */
export function QuickReferencePanel({ cast, onClose }: { cast: readonly CharacterRow[]; onClose(): void }) {
  const [shown, setShown] = useState<CharacterRow | null>(null);

  return (
    <PanelFrame
      title={
        <>
          <Users size={15} aria-hidden /> Elenco
        </>
      }
      onClose={onClose}
      testId="cast-panel"
    >
      {shown ? (
        <div className="reference-detail">
          <button type="button" className="link-button" onClick={() => setShown(null)}>
            ← VOLVER
          </button>
          <CharacterAvatar image={shown.image} name={shown.name ?? ''} size={72} />
          <h4 className="reference-name">{shown.name}</h4>
          <p className="reference-role">{shown.role}</p>
          <p className="reference-biography">{shown.biography || 'Sin biografía.'}</p>
        </div>
      ) : cast.length === 0 ? (
        <p className="muted small panel-empty">Sin personajes.</p>
      ) : (
        <ul className="reference-list">
          {cast.map((character) => (
            <li key={character.id}>
              <button type="button" className="reference-item" onClick={() => setShown(character)}>
                <CharacterAvatar image={character.image} name={character.name ?? ''} size={32} />
                <span>{character.name}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </PanelFrame>
  );
}
