import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mockStorage } from '../store/mockStorage';
import { dayKey, yesterdayKey } from './goals/streak';
import { renderApp } from '../test/renderApp';

// The library and the dashboard as the writer sees them, over the fallback store.

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const location = () => screen.getByTestId('location').textContent;

function addNovel(title: string, changes: Record<string, unknown> = {}) {
  return mockStorage.saveNovel({ title, description: '', categories: [], tags: [], saga: null, status: 'active', ...changes });
}

describe('the novel dialog', () => {
  it('creates a novel from the header and ends on the library with it first', async () => {
    addNovel('Vieja', { saga: 'Crónicas del Alba' });
    renderApp('/novelas');
    await screen.findByText('Vieja');
    fireEvent.click(screen.getByText('Nuevo Proyecto'));
    const dialog = screen.getByTestId('novel-dialog');
    expect(within(dialog).getByText('Crear Nueva Novela')).toBeTruthy();

    fireEvent.change(within(dialog).getByPlaceholderText('Ej: El Despertar de la Magia'), { target: { value: 'Nueva' } });
    for (const category of ['Drama', 'Fantasía', 'Terror', 'Terror']) fireEvent.click(within(dialog).getByText(category));
    fireEvent.click(within(dialog).getByRole('switch'));
    const sagaField = within(dialog).getByPlaceholderText('Nombre de la saga...');
    fireEvent.focus(sagaField);
    fireEvent.mouseDown(await within(dialog).findByText('Crónicas del Alba'));
    expect((sagaField as HTMLInputElement).value).toBe('Crónicas del Alba');
    fireEvent.change(within(dialog).getByPlaceholderText('Futurista, Cyberpunk, Acción...'), { target: { value: 'a, , b  ' } });
    fireEvent.click(within(dialog).getByText('Crear Proyecto Literario'));

    await waitFor(() => expect(screen.queryByTestId('novel-dialog')).toBeNull());
    const titles = await waitFor(() => {
      const shown = screen.getAllByTestId('novel-card').map((card) => within(card).getByRole('heading').textContent);
      expect(shown).toHaveLength(2);
      return shown;
    });
    expect(titles).toEqual(['Nueva', 'Vieja']);
    expect(location()).toBe('/novelas');
    expect(mockStorage.getNovels().find((novel) => novel.title === 'Nueva')).toMatchObject({
      categories: ['Drama', 'Fantasía'],
      tags: ['a', 'b'],
      saga: 'Crónicas del Alba',
      status: 'active',
      language: 'es-MX',
    });
  });

  it('refuses to save without a title and closes on cancel without saving', async () => {
    renderApp('/');
    fireEvent.click(screen.getByText('Nuevo Proyecto'));
    const dialog = screen.getByTestId('novel-dialog');
    const create = within(dialog).getByText('Crear Proyecto Literario') as HTMLButtonElement;
    fireEvent.change(within(dialog).getByPlaceholderText('Ej: El Despertar de la Magia'), { target: { value: '   ' } });
    expect(create.disabled).toBe(true);
    fireEvent.submit(create.closest('form') as HTMLFormElement);
    fireEvent.click(within(dialog).getByText('Cancelar'));
    expect(screen.queryByTestId('novel-dialog')).toBeNull();
    expect(mockStorage.getNovels()).toEqual([]);
  });

  it('takes a cover from a picture file', async () => {
    renderApp('/novelas');
    fireEvent.click(screen.getByText('Nueva Novela'));
    const dialog = screen.getByTestId('novel-dialog');
    const file = new File([new Uint8Array([137, 80, 78, 71])], 'portada.png', { type: 'image/png' });
    fireEvent.change(within(dialog).getByLabelText('Portada'), { target: { files: [file] } });
    const preview = (await within(dialog).findByAltText('Vista previa de la portada')) as HTMLImageElement;
    expect(preview.src).toMatch(/^data:image\/png;base64,/);
    fireEvent.click(within(dialog).getByText('Quitar portada'));
    expect(within(dialog).queryByAltText('Vista previa de la portada')).toBeNull();
  });
});

describe('the library', () => {
  it('shows cards and the table with their figures, and archives through the menu', async () => {
    const novel = addNovel('Sin capítulos', { categories: ['Misterio'], saga: '' });
    renderApp('/novelas');
    const card = await screen.findByTestId('novel-card');
    expect(within(card).getByTestId('novel-figures').textContent).toBe('0 Cap.0 palabras');
    expect(within(card).getByText('Sin descripción.')).toBeTruthy();
    expect(card.querySelector('.badge-saga')).toBeNull();

    fireEvent.click(screen.getByLabelText('Lista'));
    const row = screen.getByTestId('novel-row');
    expect(within(row).getByText(/0 Capítulos/)).toBeTruthy();
    expect((row.querySelector('.progress-fill') as HTMLElement).style.width).toBe('0%');

    fireEvent.click(within(row).getByLabelText('Opciones de Sin capítulos'));
    fireEvent.click(within(row).getByText('Archivar'));
    const confirmation = screen.getByTestId('confirmation-dialog');
    expect(within(confirmation).getByText(
      '¿Estás seguro de querer archivar "Sin capítulos"? Podrás encontrarla en tu archivo más tarde.',
    )).toBeTruthy();
    fireEvent.click(within(confirmation).getByText('Archivar'));
    await waitFor(() => expect(mockStorage.getNovels()[0]?.status).toBe('archived'));
    fireEvent.click(within(screen.getByTestId('novel-row')).getByLabelText('Opciones de Sin capítulos'));
    expect(within(screen.getByTestId('novel-row')).getByText('Desarchivar')).toBeTruthy();

    fireEvent.click(screen.getByTestId('novel-row'));
    expect(location()).toBe(`/novelas/editor?id=${novel.id}`);
  });

  it('opens a new chapter from a card\'s "+"', async () => {
    const novel = addNovel('Con prisa');
    renderApp('/novelas');
    fireEvent.click(await screen.findByLabelText('Nuevo capítulo en Con prisa'));
    expect(location()).toBe(`/novelas/editor?id=${novel.id}&newChapter=true`);
  });
});

describe('the dashboard', () => {
  it('shows an empty library as zeros, a goal of 1000, no streak and no suggestion', async () => {
    renderApp('/');
    expect(screen.getByText('Iniciando Vorn...')).toBeTruthy();
    const dashboard = await screen.findByTestId('dashboard');
    expect(within(dashboard).getByTestId('daily-progress').textContent).toBe('0 / 1000 palabras');
    expect(within(dashboard).queryByTestId('streak-badge')).toBeNull();
    expect(within(dashboard).queryByText('Ver detalles')).toBeNull();
    expect(within(dashboard).getByText('Añadir Personaje')).toBeTruthy();
    expect([...dashboard.querySelectorAll('.stat-value')].map((value) => value.textContent)).toEqual(['0', '0', '0', '0']);
  });

  it.each([
    ['yesterday', yesterdayKey(), 'false'],
    ['today', dayKey(), 'true'],
  ])('shows a streak last reached %s, lit only for today', async (_when, lastDay, lit) => {
    mockStorage.updateSettings({ streak: 3, last_write_date: lastDay, name: 'Lucía' });
    renderApp('/');
    const badge = await screen.findByTestId('streak-badge');
    expect(badge.textContent).toBe('3 racha');
    expect(badge.dataset.lit).toBe(lit);
    expect(screen.getByText('Bienvenido, Lucía')).toBeTruthy();
  });

  it('counts chapters only when they hold words and fills the bar no further than the goal', async () => {
    const novel = addNovel('Borrador', { categories: null });
    mockStorage.saveChapter({ novel_id: novel.id, word_count: 0 });
    mockStorage.setDailyGoal(100);
    mockStorage.updateDailyWriting(250);
    renderApp('/');
    const dashboard = await screen.findByTestId('dashboard');
    expect(within(dashboard).getByText('Capítulos').closest('.stat-card')?.querySelector('.stat-value')?.textContent).toBe('0');
    expect((dashboard.querySelector('.progress-fill') as HTMLElement).style.width).toBe('100%');
    const card = within(dashboard).getByTestId('recent-novel');
    expect(within(card).getByText('General')).toBeTruthy();
    expect(within(card).getByText('En curso')).toBeTruthy();
    expect(within(card).getByText('Activo')).toBeTruthy();
  });

  it('sets the daily goal through its dialog and shows it at once', async () => {
    renderApp('/');
    fireEvent.click(await screen.findByLabelText('Editar meta diaria'));
    const dialog = screen.getByTestId('daily-goal-dialog');
    fireEvent.change(within(dialog).getByRole('spinbutton'), { target: { value: '750' } });
    fireEvent.click(within(dialog).getByText('Establecer Meta'));
    await waitFor(() => expect(screen.getByTestId('daily-progress').textContent).toBe('0 / 750 palabras'));
    expect(mockStorage.getSettings().daily_goal).toBe(750);
  });

  it('offers a suggestion with details and follows its link', async () => {
    vi.spyOn(Math, 'random').mockReturnValue(0.5);
    const novel = addNovel('Mundo');
    mockStorage.saveLocation({ novel_id: novel.id, name: 'Torre Gris' });
    renderApp('/');
    fireEvent.click(await screen.findByText('Ver detalles'));
    const dialog = screen.getByTestId('suggestion-dialog');
    expect(within(dialog).getByText('Sugerencia de Vorn')).toBeTruthy();
    expect(within(dialog).getByText(/La ubicación "Torre Gris" tiene secretos/)).toBeTruthy();
    await act(async () => fireEvent.click(within(dialog).getByText('Ir a Worldbuilding')));
    expect(location()).toBe(`/worldbuilding?novelId=${novel.id}`);
  });

  it('deletes a novel from its card after the confirmation', async () => {
    addNovel('Adiós');
    renderApp('/');
    fireEvent.click(await screen.findByLabelText('Opciones de Adiós'));
    fireEvent.click(screen.getByText('Eliminar'));
    const confirmation = screen.getByTestId('confirmation-dialog');
    expect(within(confirmation).getByText(/borrará todos los capítulos y personajes asociados\.$/)).toBeTruthy();
    fireEvent.click(within(confirmation).getByText('Eliminar Permanentemente'));
    await waitFor(() => expect(screen.queryByTestId('recent-novel')).toBeNull());
    expect(mockStorage.getNovels()).toEqual([]);
  });
});
