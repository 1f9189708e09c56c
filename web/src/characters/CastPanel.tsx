import { ArrowLeft, Search, UserPlus } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useModals } from '../ui/services/ModalProvider';
import { CastCard } from './CharacterCards';
import { deleteCharacter, loadCast, newCastDraft, saveCharacter } from './characterData';
import { deletionTexts } from './deletion';
import { filterCast } from './filters';
import { CharacterSheet } from './sheet/CharacterSheet';
import type { CharacterRow, Id, NamedRow, NovelRow } from './types';
import './characters.css';

export interface CastPanelProps {
  /** Home novel of new characters. */
  novelId: Id;
  /** Novels whose characters are shown; `novelId` alone when empty. */
  activeNovelIds?: readonly Id[];
  onBack?(): void;
  allNovels: readonly NovelRow[];
  allLocations?: readonly NamedRow[];
  allFactions?: readonly NamedRow[];
  allMagicSystems?: readonly NamedRow[];
  allCultures?: readonly NamedRow[];
  allItems?: readonly NamedRow[];
}

/** The characters of a set of novels, including those linked from other novels. */
export function CastPanel(props: CastPanelProps) {
  const { novelId, activeNovelIds, onBack, allNovels } = props;
  const { showToast, openConfirmation } = useModals();
  const [characters, setCharacters] = useState<CharacterRow[]>([]);
  const [search, setSearch] = useState('');
  const [open, setOpen] = useState<CharacterRow | null>(null);

  // Compared by content: callers may hand a new array with the same ids on every render.
  const idsKey = JSON.stringify(activeNovelIds && activeNovelIds.length > 0 ? activeNovelIds : [novelId]);
  const novelIds = useMemo(() => JSON.parse(idsKey) as Id[], [idsKey]);

  const reload = useCallback(async () => {
    try {
      setCharacters(await loadCast(novelIds));
    } catch (error) {
      console.error('Failed to load characters', error);
    }
  }, [novelIds]);

  useEffect(() => {
    void reload();
  }, [reload]);

  const save = async (row: CharacterRow) => {
    try {
      await saveCharacter(row, novelId);
    } catch (error) {
      console.error('Error saving character', error);
      showToast('Error al guardar el personaje', 'error');
      return;
    }
    setOpen(null);
    await reload();
    showToast('Personaje guardado correctamente', 'success');
  };

  const confirmDelete = (character: CharacterRow) => {
    const id = character.id;
    if (id === undefined) return;
    openConfirmation({
      ...deletionTexts('cast', characters, id),
      type: 'danger',
      onConfirm: async () => {
        try {
          await deleteCharacter(id);
        } catch (error) {
          console.error('Error deleting character', error);
          return;
        }
        await reload();
        showToast('Personaje eliminado correctamente', 'success');
      },
    });
  };

  const titleOf = (character: CharacterRow): string =>
    allNovels.find((novel) => String(novel.id) === String(character.novel_id))?.title ?? '';
  const shown = filterCast(characters, search);

  return (
    <div className="cs-page cs-cast" data-testid="cast-panel">
      <div className="screen-head">
        <div>
          <button type="button" className="link-button" onClick={onBack}>
            <ArrowLeft size={16} aria-hidden /> Volver
          </button>
          <h2 className="screen-title">Elenco del Mundo</h2>
          <p className="muted">Protagonistas y habitantes de tus proyectos seleccionados.</p>
        </div>
        <button type="button" className="button button-primary" onClick={() => setOpen(newCastDraft(novelId))}>
          <UserPlus size={18} aria-hidden /> Nuevo Personaje
        </button>
      </div>
      <div className="toolbar glass">
        <label className="search">
          <Search size={16} aria-hidden />
          <input aria-label="Buscar personaje" placeholder="Buscar personaje..." value={search} onChange={(event) => setSearch(event.target.value)} />
        </label>
      </div>
      {shown.length === 0 ? <p className="cs-empty">No hay personajes registrados aún.</p> : null}
      <div className="cs-grid">
        {shown.map((character) => (
          <CastCard
            key={String(character.id)}
            character={character}
            novelTitle={titleOf(character)}
            onOpen={() => setOpen(character)}
            onDelete={() => confirmDelete(character)}
          />
        ))}
      </div>
      <CharacterSheet
        isOpen={open !== null}
        character={open}
        onClose={() => setOpen(null)}
        onSave={(row) => void save(row)}
        allNovels={allNovels}
        allCharacters={characters}
        allLocations={props.allLocations}
        allFactions={props.allFactions}
        allMagicSystems={props.allMagicSystems}
        allCultures={props.allCultures}
        allItems={props.allItems}
      />
    </div>
  );
}
