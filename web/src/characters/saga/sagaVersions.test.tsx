import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, describe, expect, it } from 'vitest';
import { AppServices } from '../../App';
import { CharacterSheet } from '../sheet/CharacterSheet';
import type { CharacterRow } from '../types';
import { sagaVersions, syncedOn } from './sagaVersions';

const kael = { id: 1, novel_id: 10, name: 'Kael', biography: 'Nació en el norte.' };
const rows: CharacterRow[] = [
  { id: 2, novel_id: 20, name: '  KAEL ', biography: 'Volvió del exilio.', role: 'Mentor', updated_at: '2026-03-01 10:00:00' },
  { id: 3, novel_id: 10, name: 'kael', biography: '' },
  kael,
  { id: 4, novel_id: 20, name: 'Lyra' },
  { id: 5, novel_id: 99, name: 'Kael', biography: '' },
];

describe('versions across the saga', () => {
  it('matches trimmed, lower-cased names, the home novel first, and marks the current row and local namesakes', () => {
    expect(sagaVersions(kael, rows).map(({ character, isCurrent, isLocalDuplicate }) => [character.id, isCurrent, isLocalDuplicate])).toEqual([
      [3, false, true],
      [1, true, false],
      [2, false, false],
      [5, false, false],
    ]);
  });

  it.each([
    ['an empty list: the current character alone', { ...kael, id: undefined }, [], [undefined]],
    ['a nameless character: only itself', { ...kael, name: ' ' }, [...rows, { id: 6, novel_id: 10, name: '' }], [1]],
    ['a new character: its namesakes', { novel_id: 30, name: 'Lyra' }, rows, [4]],
  ])('%s', (_, current, candidates, ids) => {
    expect(sagaVersions(current, candidates).map(({ character }) => character.id)).toEqual(ids);
  });

  it('shows the day of a stored stamp in the reader\'s locale, or "---"', () => {
    expect(syncedOn('2026-03-01 23:30:00', 'es-ES')).toBe(new Date(Date.UTC(2026, 2, 1, 23, 30)).toLocaleDateString('es-ES'));
    expect(syncedOn(null)).toBe('---');
    expect(syncedOn('ayer')).toBe('---');
  });
});

describe('the saga versions dialog', () => {
  afterEach(cleanup);
  const novels = [
    { id: 10, title: 'Norte' },
    { id: 20, title: 'Sur' },
  ];

  it('lists the versions and takes a biography over only from a version that has one', async () => {
    render(
      <MemoryRouter>
        <AppServices>
          <CharacterSheet isOpen character={kael} onClose={() => undefined} onSave={() => undefined} allNovels={novels} allCharacters={rows} />
        </AppServices>
      </MemoryRouter>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Versiones de Saga' }));
    const dialog = await screen.findByTestId('saga-versions-dialog');
    expect(within(dialog).getByText('Cronología de cambios para Kael')).toBeTruthy();
    const versions = within(dialog)
      .getAllByTestId('saga-version')
      .map((version) => version.textContent);
    expect(versions).toEqual([
      expect.stringMatching(/^Norte.*Versión Relacionada.*Duplicado Local.*---.*no tiene una descripción base.*Papel Variable/),
      expect.stringMatching(/^Norte.*Instancia Actual/),
      expect.stringMatching(/^Sur.*Versión Relacionada.*Mentor.*Sincronizar Historia/),
      expect.stringMatching(/^Proyecto Desconocido/),
    ]);
    const sync = within(dialog).getAllByRole('button', { name: 'Sincronizar Historia' });
    expect(sync).toHaveLength(3);

    fireEvent.click(sync[1] as HTMLElement);
    await screen.findByText('Datos base sincronizados desde Sur');
    // A version without a biography leaves the one taken over before.
    fireEvent.click(sync[2] as HTMLElement);
    await screen.findByText('Datos base sincronizados desde la saga');

    fireEvent.click(within(dialog).getByRole('button', { name: 'Cerrar' }));
    const sheet = screen.getByTestId('character-sheet');
    fireEvent.click(within(sheet).getByRole('button', { name: 'Narrativa' }));
    expect(within(sheet).getByDisplayValue('Volvió del exilio.')).toBeTruthy();
  });
});
