import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Chapter } from '../chapters';
import { AiTab, sceneCastOf } from './AiTab';
import { DetailsTab, tensionValue } from './DetailsTab';

const analyzeText = vi.hoisted(() => vi.fn());
vi.mock('../../ai/client', () => ({ analyzeText }));

const chapter = (changes: Partial<Chapter> = {}): Chapter => ({
  id: 1,
  novel_id: 1,
  title: 'Uno',
  content: '',
  summary: '',
  objective: '',
  location: '',
  characters: [],
  order_index: 1,
  word_count: 0,
  status: 'draft',
  metadata: {},
  plotting_color: null,
  arc_name: null,
  tension_level: null,
  ...changes,
});

const cast = [
  { id: 1, name: 'Elara', metadata: '{"vitals":{"rank":"Capitana"}}' },
  { id: 2, name: 'Zarek', biography: 'Nació en el mar.' },
];

afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe('chapter details', () => {
  it.each([
    [null, 1],
    [0, 1],
    ['7', 7],
    [7.4, 7],
    [12, 10],
    ['x', 1],
  ])('the tension %j shows and stores as %i', (stored, shown) => {
    expect(tensionValue(stored)).toBe(shown);
  });

  const renderDetails = (current: Chapter, members = cast) => {
    const update = vi.fn();
    render(<DetailsTab chapter={current} readHtml={() => ''} cast={members} updateChapterMetadata={update} showEditorToast={vi.fn()} />);
    return update;
  };

  it('names the characters in scene, "Cargando..." for an unknown id, and adds one from the cast', () => {
    const update = renderDetails(chapter({ characters: [2, 9] }));
    expect(screen.getByText('Zarek')).toBeTruthy();
    expect(screen.getByText('Cargando...')).toBeTruthy();
    fireEvent.click(screen.getByLabelText('Añadir personaje'));
    fireEvent.click(screen.getByText('Elara'));
    expect(update).toHaveBeenCalledWith('characters', [2, 9, 1]);
  });

  it.each([
    ['an empty cast', [], [], 'No hay personajes en este proyecto'],
    ['everyone already in scene', cast, [1, 2], 'Todos los personajes están en escena'],
  ])('explains an empty picker for %s', (_name, members, inScene, message) => {
    renderDetails(chapter({ characters: inScene }), members);
    fireEvent.click(screen.getByLabelText('Añadir personaje'));
    expect(screen.getByText(message)).toBeTruthy();
  });

  it.each([
    ['draft', 'published'],
    ['archived', 'published'],
    ['published', 'draft'],
  ])('switches a %s chapter to %s', (status, next) => {
    const update = renderDetails(chapter({ status }));
    fireEvent.click(screen.getByLabelText('Publicado'));
    expect(update).toHaveBeenCalledWith('status', next);
  });
});

describe('the writing tools', () => {
  it('sends the chapter characters in the chapter’s order', () => {
    expect(sceneCastOf(chapter({ characters: [2, 7, 1] }), cast)).toEqual([
      { name: 'Zarek', biography: 'Nació en el mar.', metadata: {} },
      { name: 'Elara', biography: null, metadata: { vitals: { rank: 'Capitana' } } },
    ]);
  });

  const renderTools = (html: string) => {
    const toast = vi.fn();
    render(<AiTab chapter={chapter()} cast={cast} readHtml={() => html} showEditorToast={toast} />);
    return toast;
  };

  it('refuses a chapter under ten characters without asking the provider', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const toast = renderTools('<p>corto</p>');
    fireEvent.click(screen.getByText('Repeticiones'));
    await screen.findByText('Herramientas de Estilo');
    expect(toast).toHaveBeenCalledWith('Escribe un poco más antes de analizar el estilo.', 'error');
    expect(analyzeText).not.toHaveBeenCalled();
  });

  it('shows the reply as text and returns to the tools', async () => {
    analyzeText.mockResolvedValueOnce('Primera línea\nSegunda línea');
    renderTools('<p>Un capítulo bastante largo.</p>');
    fireEvent.click(screen.getByText('Giro Inesperado'));
    expect(screen.getByText('Analizando Escritura...')).toBeTruthy();
    expect((await screen.findByText(/Primera línea/)).textContent).toBe('Primera línea\nSegunda línea');
    fireEvent.click(screen.getByText('Finalizar Análisis'));
    expect(screen.getByText('Herramientas de Estilo')).toBeTruthy();
  });

  it('shows a failure through the editor toast with the error’s message', async () => {
    analyzeText.mockRejectedValueOnce(new Error('Clave no válida'));
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const toast = renderTools('<p>Un capítulo bastante largo.</p>');
    fireEvent.click(screen.getByText('Voz Narrativa'));
    await screen.findByText('Herramientas de Estilo');
    expect(toast).toHaveBeenCalledWith('Clave no válida', 'error');
  });
});
