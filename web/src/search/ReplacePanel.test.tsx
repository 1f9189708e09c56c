import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { harnessAvailable, installAndOpenDb, startHarness, type HostHarness } from '../test/hostHarness';
import { ReplacePanel } from './ReplacePanel';

// The replace panel over the real host database: preview, untick, replace.

const running: HostHarness[] = [];
afterEach(async () => {
  cleanup();
  while (running.length > 0) await running.pop()?.close();
});

describe.skipIf(!harnessAvailable)('the replace panel (host harness)', () => {
  it('replaces only the ticked occurrences', async () => {
    const harness = startHarness();
    running.push(harness);
    const db = await installAndOpenDb(harness);
    await db.execute("INSERT INTO novels (id, title) VALUES (1, 'El faro')");
    await db.execute("INSERT INTO chapters (id, novel_id, title, content) VALUES (1, 1, 'Uno', '<p>Ana mira a Ana.</p>')");
    render(<ReplacePanel novelId={1} novelTitle="El faro" initialFind="Ana" onClose={() => undefined} />);

    // Whole word and match case, then one box per occurrence.
    await waitFor(() => expect(screen.getAllByRole('checkbox')).toHaveLength(4), { timeout: 10_000 });
    fireEvent.click(screen.getAllByRole('checkbox')[3]!);
    fireEvent.change(screen.getByLabelText('Reemplazar por'), { target: { value: 'Eva' } });
    fireEvent.click(screen.getByRole('button', { name: 'Reemplazar (1)' }));

    expect((await screen.findByRole('status')).textContent).toMatch(/^1 reemplazos/);
    await waitFor(async () =>
      expect(await db.select('SELECT content, word_count FROM chapters')).toEqual([{ content: '<p>Eva mira a Ana.</p>', word_count: 4 }]),
    );
  });
});
