import { Pencil, Trash2, UserRound } from 'lucide-react';
import { useMemo, type MouseEvent } from 'react';
import { useLocalImage } from '../images/useLocalImage';
import { profileCompleteness } from './completeness';
import { isSynchronised } from './filters';
import { openProfile } from './profile';
import type { CharacterRow } from './types';

function Portrait({ character }: { character: CharacterRow }) {
  const url = useLocalImage(character.image);
  return (
    <div className="cs-card-portrait">
      {url ? <img src={url} alt={character.name ?? ''} /> : <UserRound size={40} aria-hidden className="cs-card-placeholder" />}
    </div>
  );
}

/** Runs an action of a card's button without opening the sheet, as a click on the card would. */
const only = (action: () => void) => (event: MouseEvent) => {
  event.stopPropagation();
  action();
};

interface CardProps {
  character: CharacterRow;
  onOpen(): void;
  onDelete(): void;
}

/** A card of the character page. */
export function PageCard({ character, onOpen, onDelete }: CardProps) {
  // The same figure the sheet shows in its header when it opens this character.
  const completeness = useMemo(() => profileCompleteness(character, openProfile(character)), [character]);
  return (
    <article className="cs-card glass" data-testid="character-card" onClick={onOpen}>
      <Portrait character={character} />
      <div className="cs-card-body">
        <h3 className="card-title">{character.name}</h3>
        <p className="cs-card-role">{character.role || 'Sin rol definido'}</p>
        <p className="muted small">{character.novel_title}</p>
        <p className="cs-card-description">
          {character.description
            ? `"${character.description}"`
            : 'Este personaje aún no tiene una descripción detallada en sus crónicas...'}
        </p>
        <div className="cs-card-progress">
          <span className="field-label">Desarrollo</span>
          <div
            className="progress-track"
            role="progressbar"
            aria-label="Desarrollo"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={completeness}
          >
            <div className="progress-fill" style={{ width: `${completeness}%` }} />
          </div>
        </div>
        <div className="cs-card-actions">
          <button type="button" className="icon-button" aria-label={`Eliminar ${character.name ?? ''}`} onClick={only(onDelete)}>
            <Trash2 size={16} />
          </button>
          <button type="button" className="icon-button" aria-label={`Editar ${character.name ?? ''}`} onClick={only(onOpen)}>
            <Pencil size={16} />
          </button>
        </div>
      </div>
    </article>
  );
}

/** A card of a cast panel. */
export function CastCard({ character, novelTitle, onOpen, onDelete }: CardProps & { novelTitle: string }) {
  return (
    <article className="cs-card cs-cast-card glass" data-testid="character-card" onClick={onOpen}>
      <Portrait character={character} />
      <div className="cs-card-body">
        <h3 className="card-title">{character.name}</h3>
        <p className="cs-card-role">{character.role || 'Sin rol'}</p>
        <p className="muted small">{novelTitle}</p>
        <span className={`badge ${isSynchronised(character) ? 'badge-brand' : ''}`}>
          {isSynchronised(character) ? 'Sincronizado' : 'Local'}
        </span>
        <div className="cs-card-actions">
          <button type="button" className="icon-button" aria-label={`Eliminar ${character.name ?? ''}`} onClick={only(onDelete)}>
            <Trash2 size={16} />
          </button>
        </div>
      </div>
    </article>
  );
}
