import type { CharacterRow, Id } from './types';

// Confirmation texts for deleting a character from the character page or a cast panel.

export type DeletingScreen = 'page' | 'cast';

export interface DeletionTexts {
  title: string;
  message: string;
  confirmText: string;
}

/** The name to confirm with: the character's, or "este personaje" when it is not in the loaded list. */
function nameToConfirm(characters: readonly CharacterRow[], id: Id): string {
  return characters.find((character) => String(character.id) === String(id))?.name || 'este personaje';
}

export function deletionTexts(screen: DeletingScreen, characters: readonly CharacterRow[], id: Id): DeletionTexts {
  const name = nameToConfirm(characters, id);
  return screen === 'page'
    ? {
        title: 'Eliminar Personaje',
        message: `¿Estás seguro de que quieres eliminar a "${name}"? Esta acción no se puede deshacer.`,
        confirmText: 'Eliminar Personaje',
      }
    : { title: 'Eliminar Personaje', message: `¿Estás seguro de que quieres eliminar a "${name}"?`, confirmText: 'Eliminar' };
}
