import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LexiconPanel } from './LexiconPanel';
import { NotesPanel } from './NotesPanel';
import { createNote } from './notes';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('the lexicon tab', () => {
  it.each([
    ['  Zarek  ', ['Zarek']],
    ['   ', []],
  ])('adds %j with Enter as %j and clears the field', (typed, added) => {
    const onAdd = vi.fn();
    render(<LexiconPanel entries={[]} onAdd={onAdd} onDelete={vi.fn()} />);
    const field = screen.getByPlaceholderText('Nueva palabra...') as HTMLInputElement;
    fireEvent.change(field, { target: { value: typed } });
    fireEvent.submit(field);
    expect(onAdd.mock.calls.map(([word]) => word)).toEqual(added);
    expect(field.value).toBe(added.length ? '' : typed);
  });

  it('lists entries with their type, deletes by id, and says when it is empty', () => {
    const onDelete = vi.fn();
    const { rerender } = render(
      <LexiconPanel entries={[{ id: 7, word: 'Zarek', type: 'fantasy' }]} onAdd={vi.fn()} onDelete={onDelete} />,
    );
    expect(screen.getByText('fantasy')).toBeTruthy();
    fireEvent.click(screen.getByLabelText('Eliminar Zarek'));
    expect(onDelete).toHaveBeenCalledWith(7);
    rerender(<LexiconPanel entries={[]} onAdd={vi.fn()} onDelete={onDelete} />);
    expect(screen.getByText('Tu diccionario está vacío.')).toBeTruthy();
  });
});

describe('the quick notes tab', () => {
  beforeEach(() => localStorage.clear());

  const titles = () => screen.getAllByTestId('note-card').map((card) => card.querySelector('.note-title')?.textContent);

  it('offers the first note, saves nothing empty, and puts a new untitled note first', async () => {
    await createNote(3, { title: 'Vieja', content: '', color: 'blue' });
    render(<NotesPanel novelId={3} novelTitle="La Torre" />);
    await screen.findByText('Vieja');
    fireEvent.click(screen.getByText('Nueva Nota'));
    const form = screen.getByTestId('note-form');
    expect(document.activeElement).toBe(within(form).getByPlaceholderText('Título de la nota...'));
    fireEvent.click(within(form).getByLabelText('Guardar nota'));
    expect(screen.getByTestId('note-form')).toBeTruthy();
    fireEvent.change(within(form).getByPlaceholderText('Escribe tu idea aquí...'), { target: { value: 'una idea\notra línea' } });
    fireEvent.click(within(form).getByLabelText('Rojo'));
    fireEvent.click(within(form).getByLabelText('Guardar nota'));
    await waitFor(() => expect(titles()).toEqual(['Sin título', 'Vieja']));
    expect(screen.getAllByTestId('note-card')[0].className).toContain('note-red');
  });

  it('deletes a note only when the web view’s confirmation is accepted', async () => {
    await createNote(3, { title: 'Borrar', content: '', color: 'yellow' });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    render(<NotesPanel novelId={3} novelTitle="La Torre" />);
    await screen.findByText('Borrar');
    fireEvent.click(screen.getByLabelText('Eliminar nota'));
    expect(confirm).toHaveBeenCalledWith('¿Estás seguro de eliminar esta nota?');
    expect(screen.getByText('Borrar')).toBeTruthy();
    fireEvent.click(screen.getByLabelText('Eliminar nota'));
    await screen.findByText('Tus pensamientos, organizados');
  });
});
