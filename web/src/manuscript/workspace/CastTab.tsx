import { Library, Link2, Plus, Trash2, UserPlus } from 'lucide-react';
import { useState } from 'react';
import { deleteCharacter, saveCharacter } from '../../characters/characterData';
import { CharacterSheet } from '../../characters/sheet/CharacterSheet';
import type { CharacterRow, NovelRow } from '../../characters/types';
import { DialogFrame } from '../../ui/dialogs/DialogFrame';
import { useModals } from '../../ui/services/ModalProvider';
import { CharacterAvatar } from './CharacterAvatar';
import { createQuickCharacter, homeNovelTitle, linkCharacterToNovel, type QuickCharacter } from './workspaceData';

interface CastTabProps {
  novelId: number;
  novelTitle: string;
  cast: readonly CharacterRow[];
  otherCharacters: readonly CharacterRow[];
  allNovels: readonly NovelRow[];
  /** Reads the cast and the saga library again. */
  onChanged(): Promise<void>;
}

const EMPTY_QUICK: QuickCharacter = { name: '', role: '', description: '' };

function QuickCharacterDialog({ novelTitle, onCreate, onClose }: { novelTitle: string; onCreate(character: QuickCharacter): Promise<void>; onClose(): void }) {
  const [draft, setDraft] = useState(EMPTY_QUICK);
  return (
    <DialogFrame onClose={onClose} testId="quick-character">
      {(titleId) => (
        <form
          className="quick-character"
          onSubmit={(event) => {
            event.preventDefault();
            if (draft.name.trim() !== '') void onCreate(draft);
          }}
        >
          <h2 id={titleId} className="dialog-title">
            Nuevo Personaje
          </h2>
          <p className="muted">Añadiendo a {novelTitle}</p>
          <label className="field-group">
            <span className="field-label">Nombre Completo</span>
            <input className="field" autoFocus placeholder="Ej. Elara Vance" value={draft.name} onChange={(event) => setDraft({ ...draft, name: event.target.value })} />
          </label>
          <label className="field-group">
            <span className="field-label">Rol / Arquetipo</span>
            <input className="field" placeholder="Ej. Protagonista" value={draft.role} onChange={(event) => setDraft({ ...draft, role: event.target.value })} />
          </label>
          <label className="field-group">
            <span className="field-label">Descripción / Notas</span>
            <textarea
              className="field"
              rows={4}
              placeholder="Describe su personalidad, motivaciones o apariencia física..."
              value={draft.description}
              onChange={(event) => setDraft({ ...draft, description: event.target.value })}
            />
          </label>
          <div className="dialog-actions">
            <button type="button" className="button button-ghost" onClick={onClose}>
              Cancelar
            </button>
            <button type="submit" className="button button-primary" disabled={draft.name.trim() === ''}>
              Crear Personaje
            </button>
          </div>
        </form>
      )}
    </DialogFrame>
  );
}

function SagaLibrary({ characters, allNovels, onLink, onClose }: { characters: readonly CharacterRow[]; allNovels: readonly NovelRow[]; onLink(character: CharacterRow): void; onClose(): void }) {
  return (
    <DialogFrame onClose={onClose} className="dialog-wide" testId="saga-library">
      {(titleId) => (
        <div className="saga-library">
          <h2 id={titleId} className="dialog-title">
            Archivo de la Saga
          </h2>
          <p className="muted">Importa tus personajes desde otros proyectos para mantener la coherencia narrativa.</p>
          {characters.length === 0 ? (
            <div className="saga-empty">
              <Library size={28} aria-hidden />
              <strong>No hay personajes en otros proyectos</strong>
              <span className="muted small">Comienza creando personajes en otros libros para verlos aquí.</span>
            </div>
          ) : (
            <ul className="saga-characters">
              {characters.map((character) => (
                <li key={String(character.id)} className="saga-character">
                  <CharacterAvatar image={character.image} name={character.name ?? ''} size={44} />
                  <div className="saga-character-text">
                    <strong>{character.name}</strong>
                    <span className="saga-origin">PROCEDENCIA: {homeNovelTitle(character, allNovels)}</span>
                    <span className="muted small">{character.description ? `"${character.description}"` : 'Sin descripción disponible...'}</span>
                  </div>
                  <button type="button" className="button button-ghost button-small" onClick={() => onLink(character)}>
                    <Link2 size={14} aria-hidden /> Vincular a este Libro
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
    </DialogFrame>
  );
}

/** "Personajes": the novel's cast, created here, linked from other novels, or opened in the sheet. */
export function CastTab({ novelId, novelTitle, cast, otherCharacters, allNovels, onChanged }: CastTabProps) {
  const { openConfirmation } = useModals();
  const [sheetCharacter, setSheetCharacter] = useState<CharacterRow | null>(null);
  const [quickOpen, setQuickOpen] = useState(false);
  const [libraryOpen, setLibraryOpen] = useState(false);

  const failSilently = (prefix: string) => (error: unknown) => console.error(prefix, error);

  const saveFromSheet = async (row: CharacterRow) => {
    try {
      await saveCharacter(row, novelId);
      setSheetCharacter(null);
      await onChanged();
    } catch (error) {
      console.error('Error saving character', error);
    }
  };

  const remove = (character: CharacterRow) => {
    const id = character.id;
    if (id === undefined) return;
    openConfirmation({
      type: 'danger',
      title: 'Eliminar Personaje',
      message: '¿Estás seguro de que quieres eliminar este personaje? Perderás su biografía y detalles.',
      confirmText: 'Eliminar Personaje',
      onConfirm: () => {
        deleteCharacter(id).then(onChanged, failSilently('Error deleting character'));
      },
    });
  };

  const createQuick = async (character: QuickCharacter) => {
    try {
      await createQuickCharacter(novelId, character);
      setQuickOpen(false);
      await onChanged();
    } catch (error) {
      console.error('Error creating character', error);
    }
  };

  const link = async (character: CharacterRow) => {
    try {
      await linkCharacterToNovel(character, novelId);
      await onChanged();
      setLibraryOpen(false);
    } catch (error) {
      console.error('Error linking character', error);
    }
  };

  return (
    <section className="cast-tab" data-testid="cast-tab">
      <div className="section-head">
        <div>
          <h2 className="section-title">Elenco de la Obra</h2>
          <p className="muted">Gestiona los personajes que habitan en {novelTitle}.</p>
        </div>
        <div className="chapters-actions">
          <button type="button" className="button button-ghost" onClick={() => setLibraryOpen(true)}>
            <Library size={16} aria-hidden /> Biblioteca de Saga
          </button>
          <button type="button" className="button button-primary" onClick={() => setQuickOpen(true)}>
            <UserPlus size={16} aria-hidden /> Nuevo Personaje
          </button>
        </div>
      </div>
      <div className="cast-grid">
        {cast.map((character) => (
          <article key={String(character.id)} className="cast-member glass" data-testid="cast-member" onClick={() => setSheetCharacter(character)}>
            <CharacterAvatar image={character.image} name={character.name ?? ''} size={56} />
            <div className="cast-member-text">
              <h3 className="card-title">{character.name}</h3>
              <span className="cast-role">{character.role || 'Sin rol definido'}</span>
              <p className="muted small cast-description">
                {character.description ? `"${character.description}"` : 'Este personaje aún no tiene una descripción detallada en sus crónicas...'}
              </p>
            </div>
            <button
              type="button"
              className="icon-button cast-delete"
              aria-label={`Eliminar ${character.name ?? 'personaje'}`}
              onClick={(event) => {
                event.stopPropagation();
                remove(character);
              }}
            >
              <Trash2 size={15} />
            </button>
          </article>
        ))}
        <button type="button" className="new-tile cast-new" onClick={() => setQuickOpen(true)}>
          <span className="new-tile-icon">
            <Plus size={22} aria-hidden />
          </span>
          Inmortalizar Personaje
        </button>
      </div>

      {quickOpen ? <QuickCharacterDialog novelTitle={novelTitle} onCreate={createQuick} onClose={() => setQuickOpen(false)} /> : null}
      {libraryOpen ? (
        <SagaLibrary characters={otherCharacters} allNovels={allNovels} onLink={(character) => void link(character)} onClose={() => setLibraryOpen(false)} />
      ) : null}
      <CharacterSheet
        isOpen={sheetCharacter !== null}
        character={sheetCharacter}
        onClose={() => setSheetCharacter(null)}
        onSave={(row) => void saveFromSheet(row)}
        allNovels={allNovels}
        allCharacters={[...otherCharacters, ...cast]}
      />
    </section>
  );
}
