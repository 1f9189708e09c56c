import { useEffect, useState } from 'react';
import { loadNotebook, scratchpadOf, storeNotebookMetadata, storeNotebookSummary, type Chapter, type Notebook } from '../chapters';
import { PanelFrame } from './PanelFrame';

/**
 * "Cuaderno": the chapter's outline and scratchpad. It keeps its own copy,
 * read when the chapter opens; each keystroke is stored at once.
 */
export function NotebookPanel({ chapter, onClose }: { chapter: Pick<Chapter, 'id' | 'novel_id'>; onClose(): void }) {
  const [notebook, setNotebook] = useState<Notebook | null>(null);

  const { id, novel_id } = chapter;
  useEffect(() => {
    let active = true;
    loadNotebook({ id, novel_id }).then(
      (loaded) => active && setNotebook(loaded),
      (error: unknown) => console.error('Error loading notebook:', error),
    );
    return () => {
      active = false;
    };
  }, [id, novel_id]);

  const changeSummary = (summary: string) => {
    if (!notebook) return;
    setNotebook({ ...notebook, summary });
    storeNotebookSummary(chapter, summary).catch((error: unknown) => console.error('Error saving outline:', error));
  };

  const changeScratchpad = (scratchpad: string) => {
    if (!notebook) return;
    const metadata = { ...notebook.metadata, scratchpad };
    setNotebook({ ...notebook, metadata });
    storeNotebookMetadata(chapter, metadata).catch((error: unknown) => console.error('Error saving scratchpad:', error));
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
