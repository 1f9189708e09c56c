import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { mockStorage } from '../../store/mockStorage';
import { renderApp } from '../../test/renderApp';

// The novel overview as the writer sees it, over the fallback store.

beforeEach(() => localStorage.clear());
afterEach(cleanup);

const location = () => screen.getByTestId('location').textContent;

function addNovel(title: string, saga: string | null = null) {
  return Number(mockStorage.saveNovel({ title, categories: '["Misterio"]', tags: '[]', saga, status: 'active' }).id);
}

describe('the novel overview', () => {
  it.each(['/novela', '/novela?id=abc', '/novela?id=', '/novela?id=999'])('shows "Novela no encontrada" at %s', async (address) => {
    addNovel('La Torre');
    renderApp(address);
    expect(await screen.findByText('Novela no encontrada')).toBeTruthy();
    expect(screen.getByText('VOLVER').getAttribute('href')).toBe('/novelas');
  });

  it('lists the chapters with their totals and opens a chapter in the editor', async () => {
    const novelId = addNovel('La Torre', 'Crónicas');
    mockStorage.saveChapter({ novel_id: novelId, title: 'El faro', order_index: 2, word_count: 345, content: '<p>faro</p>' });
    mockStorage.saveChapter({ novel_id: novelId, title: 'Prólogo', order_index: 1, word_count: 12000, content: '<p>inicio</p>' });
    renderApp(`/novela?id=${novelId}`);

    const rows = await screen.findAllByTestId('overview-chapter');
    expect(rows.map((row) => row.querySelector('strong')?.textContent)).toEqual(['Prólogo', 'El faro']);
    expect(screen.getByTestId('overview-words').textContent).toBe((12345).toLocaleString());
    expect(screen.getByTestId('overview-chapter-count').textContent).toBe('2');
    expect(screen.getByText('Saga: Crónicas')).toBeTruthy();
    expect(screen.getByText('Sincronización Inteligente')).toBeTruthy();
    expect(screen.queryByText('El papel espera tus palabras')).toBeNull();

    fireEvent.click(rows[1]);
    await screen.findByTestId('chapter-editor');
    expect(screen.getByDisplayValue('El faro')).toBeTruthy();
    await waitFor(() => expect(location()).toBe(`/novelas/editor?id=${novelId}`));
  });

  it('shows an empty novel with zero totals, and "Escribir Prólogo" starts a chapter in the workspace', async () => {
    const novelId = addNovel('Vacía');
    renderApp(`/novela?id=${novelId}`);
    expect(await screen.findByText('El papel espera tus palabras')).toBeTruthy();
    expect(screen.getByTestId('overview-words').textContent).toBe('0');
    expect(screen.getByTestId('overview-chapter-count').textContent).toBe('0');
    expect(screen.queryByText('Sincronización Inteligente')).toBeNull();

    fireEvent.click(screen.getByText('Escribir Prólogo'));
    await screen.findByTestId('chapter-editor');
    await waitFor(() => expect(mockStorage.getChapters(novelId)).toHaveLength(1));
  });

  it('shows the cast of every novel of the saga in "Personajes", and the notes panel in "Notas"', async () => {
    const first = addNovel('Libro Uno', 'Crónicas');
    const second = addNovel('Libro Dos', 'Crónicas');
    const other = addNovel('Suelta', 'Crónicas del Sur');
    for (const [name, novelId] of [
      ['Aldara', first],
      ['Borin', second],
      ['Cassia', other],
    ] as const) {
      mockStorage.saveCharacter({ name, novel_id: novelId, role: 'Protagonista', metadata: '{}', secondary_novels: '[]' });
    }
    renderApp(`/novela?id=${first}`);
    fireEvent.click(await screen.findByRole('tab', { name: 'Personajes' }));
    await screen.findByText('Aldara');
    expect(screen.getByText('Borin')).toBeTruthy();
    expect(screen.queryByText('Cassia')).toBeNull();

    fireEvent.click(screen.getByRole('tab', { name: 'Notas' }));
    const panel = screen.getByText('Apartado de Notas').closest('section') as HTMLElement;
    expect(within(panel).getByText(/Crea fichas detalladas de notas para mantener/)).toBeTruthy();
  });

  it('is reached from the novel workspace', async () => {
    const novelId = addNovel('La Torre');
    renderApp(`/novelas/editor?id=${novelId}`);
    fireEvent.click(await screen.findByText('Vista General'));
    expect(await screen.findByTestId('overview')).toBeTruthy();
    expect(location()).toBe(`/novela?id=${novelId}`);
  });
});
