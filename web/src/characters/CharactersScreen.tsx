import { Plus, Search, UserPlus } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { useSearchParams } from 'react-router';
import { PageLayout } from '../ui/layout/PageLayout';
import { useModals } from '../ui/services/ModalProvider';
import { PageCard } from './CharacterCards';
import {
  EMPTY_PICKERS,
  completePageRow,
  deleteCharacter,
  loadCharacterPage,
  newPageDraft,
  saveCharacter,
  type CharacterPageData,
} from './characterData';
import { deletionTexts } from './deletion';
import { filterCharacterPage } from './filters';
import { CharacterSheet } from './sheet/CharacterSheet';
import type { CharacterRow } from './types';
import './characters.css';

const EMPTY_PAGE: CharacterPageData = { ...EMPTY_PICKERS, novels: [], characters: [] };

/** "/personajes": every character of every novel, with a search and a novel filter. */
export function CharactersScreen() {
  const { showToast, openConfirmation } = useModals();
  const [data, setData] = useState<CharacterPageData>(EMPTY_PAGE);
  const [search, setSearch] = useState('');
  const [novelFilter, setNovelFilter] = useState('');
  const [open, setOpen] = useState<CharacterRow | null>(null);

  const reload = useCallback(async () => {
    try {
      setData(await loadCharacterPage());
    } catch (error) {
      // The page keeps what it showed.
      console.error('Failed to load characters', error);
    }
  }, []);

  useEffect(() => {
    void reload();
  }, [reload]);

  // "?id=" (a search result) opens that character's sheet once loaded; the
  // address then drops it, so closing the sheet does not open it again.
  const [params, setParams] = useSearchParams();
  const wanted = params.get('id');
  useEffect(() => {
    const character = wanted === null ? undefined : data.characters.find((row) => String(row.id) === wanted);
    if (!character) return;
    setOpen(character);
    setParams({}, { replace: true });
  }, [wanted, data.characters, setParams]);

  const save = async (row: CharacterRow) => {
    const complete = completePageRow(row, novelFilter, data.novels);
    if (!complete) {
      window.alert('Por favor asigna un nombre y una novela al personaje.');
      return;
    }
    try {
      await saveCharacter(complete);
    } catch (error) {
      // The sheet stays open with the edits; the writer must learn they are not stored.
      console.error('Error saving character', error);
      showToast('Error al guardar el personaje', 'error');
      return;
    }
    setOpen(null);
    await reload();
  };

  const confirmDelete = (character: CharacterRow) => {
    const id = character.id;
    if (id === undefined) return;
    openConfirmation({
      ...deletionTexts('page', data.characters, id),
      type: 'danger',
      onConfirm: async () => {
        try {
          await deleteCharacter(id);
        } catch (error) {
          console.error('Error deleting character', error);
        }
        await reload();
      },
    });
  };

  const create = () => setOpen(newPageDraft(novelFilter, data.novels));
  const shown = filterCharacterPage(data.characters, search, novelFilter);

  return (
    <PageLayout>
      <div className="cs-page" data-testid="characters-page">
        <div className="screen-head">
          <div>
            <h1 className="screen-title">Elenco de Personajes</h1>
            <p className="muted">Gestiona las almas que dan vida a tus historias.</p>
          </div>
          <button type="button" className="button button-primary" onClick={create}>
            <UserPlus size={18} aria-hidden />
            Nuevo Personaje
          </button>
        </div>
        <div className="toolbar glass">
          <label className="search">
            <Search size={16} aria-hidden />
            <input
              aria-label="Buscar personajes"
              placeholder="Buscar por nombre, rol o novela..."
              value={search}
              onChange={(event) => setSearch(event.target.value)}
            />
          </label>
          <select className="field cs-novel-filter" aria-label="Novela" value={novelFilter} onChange={(event) => setNovelFilter(event.target.value)}>
            <option value="">Todas las novelas</option>
            {data.novels.map((novel) => (
              <option key={String(novel.id)} value={String(novel.id)}>
                {novel.title}
              </option>
            ))}
          </select>
        </div>
        <div className="cs-grid">
          {shown.map((character) => (
            <PageCard
              key={String(character.id)}
              character={character}
              onOpen={() => setOpen(character)}
              onDelete={() => confirmDelete(character)}
            />
          ))}
          <button type="button" className="new-tile cs-new-tile" onClick={create}>
            <span className="new-tile-icon">
              <Plus size={22} aria-hidden />
            </span>
            Añadir Personaje
          </button>
        </div>
      </div>
      <CharacterSheet
        isOpen={open !== null}
        character={open}
        onClose={() => setOpen(null)}
        onSave={(row) => void save(row)}
        allNovels={data.novels}
        allCharacters={data.characters}
        allLocations={data.allLocations}
        allFactions={data.allFactions}
        allMagicSystems={data.allMagicSystems}
        allCultures={data.allCultures}
        allItems={data.allItems}
      />
    </PageLayout>
  );
}
