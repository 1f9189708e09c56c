import { Editor } from '@tiptap/core';
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { EditorToolbar } from './EditorToolbar';
import { chapterExtensions } from './extensions';
import { IDLE_DELAY_MS } from './idleTask';
import { createWordCountStore, WordCounter } from './WordCounter';

let editor: Editor | undefined;

afterEach(() => {
  cleanup();
  editor?.destroy();
  editor = undefined;
  vi.useRealTimers();
});

describe('what follows the text at the next idle moment', () => {
  it('shows the last of several counts once, after the keystrokes', () => {
    vi.useFakeTimers();
    const store = createWordCountStore();
    store.show(10);
    render(<WordCounter store={store} />);
    const renders = vi.fn();
    store.subscribe(renders);
    act(() => [11, 12, 13].forEach((count) => store.set(count)));
    expect(screen.getByTestId('word-count').textContent).toBe('10 Palabras');
    act(() => vi.advanceTimersByTime(IDLE_DELAY_MS));
    expect(screen.getByTestId('word-count').textContent).toBe('13 Palabras');
    expect(renders).toHaveBeenCalledTimes(1);
  });

  it('lights the tool bar for the mark and heading under the selection', () => {
    vi.useFakeTimers();
    editor = new Editor({ element: document.createElement('div'), extensions: chapterExtensions(), content: '<p>uno dos</p>' });
    const noop = () => undefined;
    render(
      <EditorToolbar
        editor={editor}
        panel={null}
        focusMode={false}
        onTogglePanel={noop}
        onToggleFocus={noop}
        onAddToLexicon={noop}
        saveIndicator={null}
      />,
    );
    const pressed = (title: string) => screen.getByTitle(title).getAttribute('aria-pressed');
    act(() => {
      editor?.chain().setTextSelection({ from: 1, to: 4 }).toggleBold().toggleHeading({ level: 2 }).run();
    });
    expect(pressed('Negrita')).toBe('false');
    act(() => vi.advanceTimersByTime(IDLE_DELAY_MS));
    expect([pressed('Negrita'), pressed('Título 2'), pressed('Título 1')]).toEqual(['true', 'true', 'false']);
    act(() => {
      editor?.commands.setTextSelection(7);
      vi.advanceTimersByTime(IDLE_DELAY_MS);
    });
    expect(pressed('Negrita')).toBe('false');
  });
});
