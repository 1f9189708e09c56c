import { useEffect, useState } from 'react';
import { loadNotebook, scratchpadOf, type Chapter, type Notebook, type NotebookChanges } from '../chapters';
import type { Saver } from '../saving/saver';
import { PanelFrame } from './PanelFrame';

interface NotebookPanelProps {
  chapter: Pick<Chapter, 'id' | 'novel_id'>;
  /** The editor's notebook saver: it outlives the panel, so closing it loses nothing. */
  saver: Saver<NotebookChanges>;
  onClose(): void;
}

/**
 * "Cuaderno": the chapter's outline and scratchpad. It keeps its own copy,
 * read when the panel opens; each keystroke is stored at once.
 */
export function NotebookPanel({ chapter, saver, onClose }: NotebookPanelProps) {
  const [notebook, setNotebook] = useState<Notebook | null>(null);

  const { id, novel_id } = chapter;
  useEffect(() => {
    let active = true;
    loadNotebook({ id, novel_id }).then(
      // Changes not stored yet are newer than what the database holds.
      (loaded) => active && setNotebook({ ...loaded, ...saver.unsavedValue }),
      (error: unknown) => console.error('Error loading notebook:', error),
    );
    return () => {
      active = false;
    };
  }, [id, novel_id, saver]);

  const changeSummary = (summary: string) => {
    if (!notebook) return;
    setNotebook({ ...notebook, summary });
    saver.change({ summary });
  };

  const changeScratchpad = (scratchpad: string) => {
    if (!notebook) return;
    const metadata = { ...notebook.metadata, scratchpad };
    setNotebook({ ...notebook, metadata });
    saver.change({ metadata });
  };

  return (
    <PanelFrame title="Cuaderno" onClose={onClose} testId="notebook-panel">
      <label className="panel-field">
        <span className="field-label">Esquema</span>
        <textarea
          className="field"
          rows={8}
          placeholder="Outline..."
          value={notebook?.summary ?? ''}
          disabled={!notebook}
          onChange={(event) => changeSummary(event.target.value)}
        />
      </label>
      <label className="panel-field">
        <span className="field-label">Notas</span>
        <textarea
          className="field"
          rows={10}
          placeholder="Scratchpad..."
          value={notebook ? scratchpadOf(notebook) : ''}
          disabled={!notebook}
          onChange={(event) => changeScratchpad(event.target.value)}
        />
      </label>
    </PanelFrame>
  );
}
