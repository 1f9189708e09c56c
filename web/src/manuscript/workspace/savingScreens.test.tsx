import type { Editor } from '@tiptap/core';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Database } from '../../store/db';
import { harnessAvailable, startHarness, installAndOpenDb, type HostHarness } from '../../test/hostHarness';
import { renderApp } from '../../test/renderApp';
import { NotesPanel } from '../../world/NotesPanel';

// The screens' saves against the real SQL service, with the database refusing
// writes through a trigger until the test drops it.

const WAIT = { timeout: 15_000 };

function manuscriptEditor(): Editor {
  const dom = document.querySelector('.ProseMirror') as (HTMLElement & { editor?: Editor }) | null;
  if (!dom?.editor) throw new Error('no manuscript editor on screen');
  return dom.editor;
}

describe.skipIf(!harnessAvailable)('saving on the screens when the database refuses', () => {
  let harness: HostHarness;
  let db: Database;
  let novelId: number;

  beforeAll(async () => {
    harness = startHarness();
    db = await installAndOpenDb(harness);
  });
  afterAll(() => harness.close());
  beforeEach(async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    ({ lastInsertId: novelId } = await db.execute("INSERT INTO novels (title, categories, tags) VALUES ('La Torre', '[]', '[]')"));
  });
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });

  it('shows the editor’s text and fields unsaved, asks before leaving, and stores them once the database accepts', async () => {
    const { lastInsertId: chapterId } = await db.execute(
      "INSERT INTO chapters (novel_id, title, content, order_index, characters, metadata) VALUES ($1, 'Uno', '', 1, '[]', '{}')",
      [novelId],
    );
    await db.execute("CREATE TRIGGER refuse_chapters BEFORE UPDATE ON chapters BEGIN SELECT RAISE(ABORT, 'capítulo cerrado'); END");
    renderApp(`/novelas/editor?id=${novelId}`);
    fireEvent.click(await screen.findByText('Escribir'));
    await screen.findByTestId('chapter-editor');
    act(() => {
      manuscriptEditor().commands.insertContent('<p>texto que no se pierde</p>');
    });
    fireEvent.change(screen.getByPlaceholderText('Ej: El Gran Salón de Falken...'), { target: { value: 'Faro' } });

    await waitFor(() => expect(screen.getByTestId('save-indicator').textContent).toBe('Sin guardar'), WAIT);
    expect(screen.getByTestId('save-notice').textContent).toContain('Sin guardar: capítulo cerrado.');

    fireEvent.click(screen.getByText('Finalizar Edición'));
    const dialog = await screen.findByTestId('confirmation-dialog', {}, WAIT);
    expect(dialog.textContent).toContain('Cambios sin guardar');
    fireEvent.click(within(dialog).getByText('Seguir editando'));
    expect(screen.getByTestId('chapter-editor')).toBeTruthy();
    expect(manuscriptEditor().getText()).toBe('texto que no se pierde');
    expect(screen.getByTestId('save-notice')).toBeTruthy();

    await db.execute('DROP TRIGGER refuse_chapters');
    fireEvent.click(screen.getByText('Finalizar Edición'));
    await waitFor(() => expect(screen.queryByTestId('chapter-editor')).toBeNull(), WAIT);
    const [row] = await db.select('SELECT content, word_count, location FROM chapters WHERE id = $1', [chapterId]);
    expect(row).toEqual({ content: '<p>texto que no se pierde</p>', word_count: 5, location: 'Faro' });
  });

  it('takes back a text that could not be saved when its chapter opens again', async () => {
    const { lastInsertId: chapterId } = await db.execute(
      "INSERT INTO chapters (novel_id, title, content, order_index, characters, metadata) VALUES ($1, 'Uno', '<p>antes</p>', 1, '[]', '{}')",
      [novelId],
    );
    await db.execute("CREATE TRIGGER refuse_text BEFORE UPDATE OF content ON chapters BEGIN SELECT RAISE(ABORT, 'capítulo cerrado'); END");
    renderApp(`/novelas/editor?id=${novelId}`);
    fireEvent.click(await screen.findByText('Escribir'));
    await screen.findByTestId('chapter-editor');
    act(() => {
      manuscriptEditor().commands.setContent('<p>después de todo</p>', { emitUpdate: true });
    });
    await waitFor(() => expect(screen.getByTestId('save-indicator').textContent).toBe('Sin guardar'), WAIT);
    // The window goes without the writer's say (the engine did not ask).
    cleanup();

    renderApp(`/novelas/editor?id=${novelId}`);
    fireEvent.click(await screen.findByText('Escribir'));
    await screen.findByTestId('chapter-editor');
    expect(manuscriptEditor().getText()).toBe('después de todo');
    expect(screen.getByTestId('save-message').textContent).toContain('Recuperamos el texto');
    await db.execute('DROP TRIGGER refuse_text');
    // The indicator follows the savers at the next idle moment, so the row is what says the text is stored.
    await waitFor(async () => {
      const [row] = await db.select('SELECT content, word_count FROM chapters WHERE id = $1', [chapterId]);
      expect(row).toEqual({ content: '<p>después de todo</p>', word_count: 3 });
    }, WAIT);
    await waitFor(() => expect(screen.getByTestId('save-indicator').textContent).toBe('Guardado'), WAIT);
    expect(localStorage.length).toBe(0);
  });

  it('keeps a quick note in its form with the reason until it is stored', async () => {
    await db.execute("CREATE TRIGGER refuse_notes BEFORE INSERT ON notes BEGIN SELECT RAISE(ABORT, 'notas en pausa'); END");
    render(<NotesPanel novelId={novelId} novelTitle="La Torre" />);
    fireEvent.click(await screen.findByText('Nueva Nota'));
    const form = screen.getByTestId('note-form');
    fireEvent.change(within(form).getByPlaceholderText('Título de la nota...'), { target: { value: 'Idea' } });
    fireEvent.click(within(form).getByLabelText('Guardar nota'));
    expect((await within(form).findByTestId('save-notice', {}, WAIT)).textContent).toContain('Sin guardar: notas en pausa.');
    expect((within(form).getByPlaceholderText('Título de la nota...') as HTMLInputElement).value).toBe('Idea');

    await db.execute('DROP TRIGGER refuse_notes');
    await waitFor(() => expect(screen.queryByTestId('note-form')).toBeNull(), WAIT);
    expect(screen.getByTestId('note-card').textContent).toContain('Idea');
    const rows = await db.select('SELECT title FROM notes WHERE novel_id = $1', [novelId]);
    expect(rows).toEqual([{ title: 'Idea' }]);
  });
});
