import { act, cleanup, configure, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mockStorage } from '../store/mockStorage';
import { AppServices } from '../App';
import { renderApp } from '../test/renderApp';
import { CastPanel } from './CastPanel';
import type { CharacterRow } from './types';

// The screens without the host, over the fallback store.

// Generous waits: a busy machine can take more than the default second to render a screen.
configure({ asyncUtilTimeout: 10_000 });

vi.mock('../ai/analyses', () => ({ analyzeCharacter: vi.fn() }));
const { analyzeCharacter } = await import('../ai/analyses');

beforeEach(() => {
  localStorage.clear();
  mockStorage.saveNovel({ id: 1, title: 'Norte' });
  mockStorage.saveNovel({ id: 2, title: 'Sur' });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const stored = (): CharacterRow[] => mockStorage.getAllCharacters() as CharacterRow[];

const sheet = () => screen.getByTestId('character-sheet');
const openSection = (label: string) => fireEvent.click(within(sheet()).getByRole('button', { name: label }));
const typeInto = (label: string | RegExp, value: string) =>
  fireEvent.change(within(sheet()).getByLabelText(label), { target: { value } });
const saveSheet = () => fireEvent.click(within(sheet()).getByRole('button', { name: /Guardar$/ }));

describe('the character page', () => {
  it('creates a character in the filtered novel with fields of every section, and reopens it intact', async () => {
    renderApp('/personajes');
    fireEvent.change(await screen.findByLabelText('Novela'), { target: { value: '2' } });
    fireEvent.click(screen.getByRole('button', { name: 'Nuevo Personaje' }));

    expect(within(sheet()).getByText('PROYECTO: SUR')).toBeTruthy();
    expect((within(sheet()).getByLabelText('Nombre del personaje') as HTMLInputElement).value).toBe('Nuevo Personaje');
    expect(within(sheet()).getByText('27%')).toBeTruthy();
    typeInto('Nombre del personaje', 'Aria Vex');
    typeInto('Edad', '31');
    fireEvent.click(within(sheet()).getByRole('button', { name: 'Villano' }));
    openSection('Físico');
    typeInto('Ojos', 'Grises');
    fireEvent.change(within(sheet()).getByLabelText('Accesorios & Marcas Distintivas'), { target: { value: 'anillo, capa,' } });
    openSection('Psicología');
    fireEvent.click(within(sheet()).getByRole('button', { name: 'Malvado' }));
    typeInto('Miedos & Puntos de Quiebre', 'El agua');
    openSection('Narrativa');
    fireEvent.click(within(sheet()).getByRole('button', { name: 'Ocaso' }));
    fireEvent.change(within(sheet()).getByRole('slider'), { target: { value: '0' } });
    expect(within(sheet()).getByText('0%')).toBeTruthy();
    saveSheet();

    await waitFor(() => expect(screen.queryByTestId('character-sheet')).toBeNull());
    const [row] = stored();
    const metadata = JSON.parse(String(row?.metadata)) as Record<string, Record<string, unknown>>;
    expect(row).toMatchObject({ name: 'Aria Vex', role: 'Villano', novel_id: 2, secondary_novels: '[]' });
    expect(metadata.vitals).toMatchObject({ age: '31' });
    expect(metadata.physical).toMatchObject({ eyes: 'Grises', accessories: ['anillo', 'capa'] });
    expect(metadata.psychology).toMatchObject({ alignment: 'Malvado', fears: 'El agua' });
    expect(metadata.narrative).toMatchObject({ arc: 'Caída', gravity: 0 });

    fireEvent.click(await screen.findByText('Aria Vex'));
    openSection('Físico');
    expect(within(sheet()).getByText('anillo')).toBeTruthy();
    expect((within(sheet()).getByLabelText('Ojos') as HTMLInputElement).value).toBe('Grises');
  });

  it('refuses to store a character without a name or without a novel', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    localStorage.clear();
    renderApp('/personajes');
    fireEvent.click(await screen.findByRole('button', { name: 'Añadir Personaje' }));
    saveSheet();
    expect(alert).toHaveBeenCalledWith('Por favor asigna un nombre y una novela al personaje.');
    typeInto('Nombre del personaje', '  ');
    saveSheet();
    expect(await screen.findByText('El personaje debe tener un nombre.')).toBeTruthy();
    expect(alert).toHaveBeenCalledTimes(1);
    expect(stored()).toEqual([]);
    expect(screen.getByTestId('character-sheet')).toBeTruthy();
  });

  it('filters by text and novel together, and deletes after confirmation', async () => {
    mockStorage.saveCharacter({ name: 'Aria', role: 'Villano', novel_id: 1 });
    mockStorage.saveCharacter({ name: 'Bran', role: 'Villano', novel_id: 2 });
    renderApp('/personajes');
    await screen.findByText('Bran');
    fireEvent.change(screen.getByLabelText('Buscar personajes'), { target: { value: 'VILL' } });
    fireEvent.change(screen.getByLabelText('Novela'), { target: { value: '1' } });
    expect(screen.getAllByTestId('character-card').map((card) => within(card).getByRole('heading').textContent)).toEqual(['Aria']);

    fireEvent.click(screen.getByRole('button', { name: 'Eliminar Aria' }));
    const dialog = screen.getByTestId('confirmation-dialog');
    expect(within(dialog).getByText('¿Estás seguro de que quieres eliminar a "Aria"? Esta acción no se puede deshacer.')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Eliminar Personaje' }));
    await waitFor(() => expect(stored().map((row) => row.name)).toEqual(['Bran']));
    expect(screen.queryByTestId('character-sheet')).toBeNull();
  });
});

describe('the character sheet', () => {
  const openStored = async (character: Record<string, unknown>) => {
    mockStorage.saveCharacter({ novel_id: 1, ...character });
    renderApp('/personajes');
    fireEvent.click(await screen.findByText(String(character.name)));
  };

  it('swaps the home novel with a linked one through "Hacer Original"', async () => {
    await openStored({ name: 'Aria', secondary_novels: '[2]' });
    expect(within(sheet()).getByText('+1 Proyectos Vinculados')).toBeTruthy();
    fireEvent.click(within(sheet()).getByRole('button', { name: 'Hacer Original' }));
    saveSheet();
    await waitFor(() => expect(stored()[0]).toMatchObject({ novel_id: 2, secondary_novels: '[1]' }));
  });

  it('edits tags and traits: Enter adds, Escape drops, a third trait draws the radar', async () => {
    await openStored({ name: 'Aria', metadata: JSON.stringify({ tags: [], traits: [{ id: 't1', name: 'A', secondaryName: 'B', value: -3, type: 'scale' }, { id: 't2', name: 'C', secondaryName: '', value: 0, type: 'scale' }] }) });
    expect(within(sheet()).getByText('Añade al menos 3 rasgos para visualizar el radar de personalidad.')).toBeTruthy();
    fireEvent.click(within(sheet()).getByRole('button', { name: '+ Añadir Rasgo' }));
    const shape = within(sheet()).getByTestId('radar-shape');
    expect(shape.getAttribute('points')?.split(' ')).toHaveLength(3);
    expect(shape.getAttribute('points')?.split(' ')[0]).toBe('100,93');

    const addTag = (text: string, key: string) => {
      fireEvent.click(within(sheet()).getByRole('button', { name: '+ Etiqueta' }));
      const input = within(sheet()).getByLabelText('Nueva etiqueta');
      fireEvent.change(input, { target: { value: text } });
      fireEvent.keyDown(input, { key });
    };
    addTag(' Líder ', 'Enter');
    addTag('Nunca', 'Escape');
    addTag('Líder', 'Enter');
    saveSheet();
    await waitFor(() => expect(JSON.parse(String(stored()[0]?.metadata)).tags).toEqual(['Líder']));
  });

  it('keeps the complexity of an analysis and shows the result', async () => {
    vi.mocked(analyzeCharacter).mockResolvedValue({ complexity: 7, analysis: 'Sólido', risks: [], suggestions: ['Más dudas'] });
    await openStored({ name: 'Aria', role: 'Villano', biography: 'Nació.' });
    await act(async () => fireEvent.click(within(sheet()).getByRole('button', { name: 'IA' })));
    expect(vi.mocked(analyzeCharacter).mock.calls[0]?.[0]).toMatchObject({ name: 'Aria', role: 'Villano', biography: 'Nació.' });
    const result = await screen.findByTestId('analysis-result');
    expect(result.textContent).toContain('Análisis de IA: 7/10');
    expect(result.textContent).toContain('"Sólido"');
    expect(result.textContent).not.toContain('Riesgos');
    expect(await screen.findByText('Análisis de personaje completado.')).toBeTruthy();
    saveSheet();
    await waitFor(() => expect(JSON.parse(String(stored()[0]?.metadata)).vitals.complexity).toBe(7));
  });

  it('reports a failed analysis and keeps the sheet', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.mocked(analyzeCharacter).mockRejectedValue(new Error('no key'));
    await openStored({ name: 'Aria' });
    await act(async () => fireEvent.click(within(sheet()).getByRole('button', { name: 'IA' })));
    expect(await screen.findByText('Error al analizar el personaje.')).toBeTruthy();
    expect(within(sheet()).getByRole('button', { name: 'IA' })).toBeTruthy();
  });
});

describe('the cast panel', () => {
  it('shows linked characters as synchronised, creates with sample defaults and deletes with its own texts', async () => {
    mockStorage.saveCharacter({ name: 'Zed', novel_id: 1 });
    mockStorage.saveCharacter({ name: 'Bea', novel_id: 2, secondary_novels: '[1]' });
    mockStorage.saveCharacter({ name: 'Otro', novel_id: 2 });
    render(
      <MemoryRouter>
        <AppServices>
          <CastPanel novelId={1} allNovels={[{ id: 1, title: 'Norte' }, { id: 2, title: 'Sur' }]} />
        </AppServices>
      </MemoryRouter>,
    );
    await screen.findByText('Zed');
    const cards = screen.getAllByTestId('character-card').map((card) => card.textContent);
    expect(cards).toEqual([expect.stringMatching(/^Bea.*Sur.*Sincronizado/), expect.stringMatching(/^Zed.*Norte.*Local/)]);

    fireEvent.click(screen.getByRole('button', { name: 'Nuevo Personaje' }));
    expect(within(sheet()).getByText('Cínico')).toBeTruthy();
    expect(within(sheet()).getByText('18%')).toBeTruthy();
    typeInto('Nombre del personaje', 'Ana');
    saveSheet();
    expect(await screen.findByText('Personaje guardado correctamente')).toBeTruthy();
    expect(stored().find((row) => row.name === 'Ana')).toMatchObject({ novel_id: 1, role: 'Protagonista' });

    fireEvent.click(screen.getByRole('button', { name: 'Eliminar Zed' }));
    const dialog = screen.getByTestId('confirmation-dialog');
    expect(within(dialog).getByText('¿Estás seguro de que quieres eliminar a "Zed"?')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Eliminar' }));
    expect(await screen.findByText('Personaje eliminado correctamente')).toBeTruthy();
    expect(screen.queryByText('Zed')).toBeNull();
  });
});
