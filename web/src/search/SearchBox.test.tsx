import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { harnessAvailable, installAndOpenDb, startHarness, type HostHarness } from '../test/hostHarness';
import { renderApp } from '../test/renderApp';

// The header's search in the rendered application, over the real host database.

const running: HostHarness[] = [];
afterEach(async () => {
  cleanup();
  while (running.length > 0) await running.pop()?.close();
});

describe.skipIf(!harnessAvailable)('the header search (host harness)', () => {
  it('shows grouped results as the writer types and opens a chapter at its marked matches', async () => {
    const harness = startHarness();
    running.push(harness);
    vi.resetModules();
    const db = await installAndOpenDb(harness);
    await db.execute("INSERT INTO novels (id, title) VALUES (1, 'El faro')");
    await db.execute("INSERT INTO chapters (id, novel_id, title, content, order_index) VALUES (7, 1, 'La partida', '<p>Una canción; otra canción.</p>', 1)");
    renderApp('/');

    fireEvent.change(screen.getByLabelText('Buscar'), { target: { value: 'cancion' } });
    const hit = await screen.findByRole('option', { name: /La partida/ });
    expect(screen.getByText(/El faro · Capítulos/)).toBeTruthy();
    expect([...hit.querySelectorAll('mark')].map((mark) => mark.textContent)).toEqual(['canción', 'canción']);

    fireEvent.click(hit);
    await waitFor(() => expect(document.querySelectorAll('.ProseMirror .search-match')).toHaveLength(2));
    await waitFor(() => expect(screen.getByTestId('location').textContent).toMatch(/^\/novelas\/editor\?id=1/));
  });
});
