import type { Editor } from '@tiptap/core';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, useLocation } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mockStorage } from '../../store/mockStorage';
import { AppRoutes, AppServices, LAZY_SCREENS } from '../../App';

// The workspace without the host: everything goes through the fallback store.

// Screens load on their first visit; load them before anything renders.
await Promise.all(LAZY_SCREENS.map((lazy) => lazy.preload()));

let shownAddress = '';
function AddressProbe() {
  const location = useLocation();
  shownAddress = location.pathname + location.search;
  return null;
}

function openWorkspace(address: string) {
  return render(
    <MemoryRouter initialEntries={[address]}>
      <AppServices>
        <AppRoutes />
        <AddressProbe />
      </AppServices>
    </MemoryRouter>,
  );
}

function manuscriptEditor(): Editor {
  const dom = document.querySelector('.ProseMirror') as (HTMLElement & { editor?: Editor }) | null;
  if (!dom?.editor) throw new Error('no manuscript editor on screen');
  return dom.editor;
}

let novelId: number;

beforeEach(() => {
  localStorage.clear();
  novelId = Number(mockStorage.saveNovel({ title: 'La Torre', categories: '["Fantasía"]', status: 'active' }).id);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('the novel workspace', () => {
  it('shows "Novela no encontrada" with a way back for an unknown novel', async () => {
    openWorkspace('/novelas/editor?id=999');
    expect(await screen.findByText('Novela no encontrada')).toBeTruthy();
    expect(screen.getByText('VOLVER').getAttribute('href')).toBe('/novelas');
  });

  it('creates exactly one chapter on arrival with newChapter=true, opens it and drops the parameter', async () => {
    for (const index of [1, 2, 3]) {
      mockStorage.saveChapter({ novel_id: novelId, title: `Capítulo ${index}`, order_index: index, content: '' });
    }
    openWorkspace(`/novelas/editor?id=${novelId}&newChapter=true`);
    await screen.findByTestId('chapter-editor');
    await waitFor(() => expect(mockStorage.getChapters(novelId)).toHaveLength(4));
    const created = mockStorage.getChapters(novelId).at(-1);
    expect(created).toMatchObject({ title: 'Capítulo 4', order_index: 4, status: 'draft', word_count: 0 });
    expect((screen.getByPlaceholderText('Sin título...') as HTMLInputElement).value).toBe('Capítulo 4');
    await waitFor(() => expect(shownAddress).toBe(`/novelas/editor?id=${novelId}`));
    expect(mockStorage.getChapters(novelId)).toHaveLength(4);
  });

  it('stores pending text at once when the writer finishes editing within the pause', async () => {
    openWorkspace(`/novelas/editor?id=${novelId}`);
    fireEvent.click(await screen.findByText('Escribir Prólogo'));
    await screen.findByTestId('chapter-editor');
    act(() => {
      manuscriptEditor().commands.insertContent('<p>uno dos</p><p>tres</p>');
    });
    await waitFor(() => expect(screen.getByTestId('word-count').textContent).toBe('3 Palabras'));
    fireEvent.click(screen.getByText('Finalizar Edición'));
    await waitFor(() => expect(screen.queryByTestId('chapter-editor')).toBeNull());
    const [chapter] = mockStorage.getChapters(novelId);
    expect(chapter).toMatchObject({ title: 'Prólogo', word_count: 3 });
    expect(String(chapter.content)).toContain('uno dos');
    expect(mockStorage.getDailyStats().words_count).toBe(3);
    expect(await screen.findByTestId('chapter-words')).toHaveProperty('textContent', '3 palabras');
  });

  it.each(['pagehide', 'beforeunload'])('stores pending text at once on %s', async (eventName) => {
    mockStorage.saveChapter({ novel_id: novelId, title: 'Uno', order_index: 1, content: '', word_count: 0 });
    openWorkspace(`/novelas/editor?id=${novelId}`);
    fireEvent.click(await screen.findByText('Escribir'));
    await screen.findByTestId('chapter-editor');
    act(() => {
      manuscriptEditor().commands.insertContent('hasta luego');
    });
    window.dispatchEvent(new Event(eventName));
    await waitFor(() => expect(mockStorage.getChapters(novelId)[0]).toMatchObject({ word_count: 2 }));
    expect(String(mockStorage.getChapters(novelId)[0].content)).toBe('<p>hasta luego</p>');
  });

  it('stores a field change at once and archives a chapter from its menu', async () => {
    mockStorage.saveChapter({ novel_id: novelId, title: 'Uno', order_index: 1, status: 'published' });
    openWorkspace(`/novelas/editor?id=${novelId}`);
    fireEvent.click(await screen.findByLabelText('Opciones de Uno'));
    fireEvent.click(screen.getByText('Archivar'));
    await waitFor(() => expect(mockStorage.getChapters(novelId)[0].status).toBe('archived'));
    expect(await screen.findByText('Archivado')).toBeTruthy();
    fireEvent.click(screen.getByText('Escribir'));
    fireEvent.change(await screen.findByPlaceholderText('Ej: El Gran Salón de Falken...'), { target: { value: 'Faro' } });
    await waitFor(() => expect(mockStorage.getChapters(novelId)[0].location).toBe('Faro'));
  });
});
