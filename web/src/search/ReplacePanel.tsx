import { useEffect, useState } from 'react';
import { findOccurrences, occurrenceKey, replaceOccurrences, type Occurrence, type ReplaceOptions } from './replace';

interface ReplacePanelProps {
  novelId: number;
  novelTitle: string;
  initialFind: string;
  onClose: () => void;
}

/** Replace across one novel: every occurrence previewed with its context, each one can be unticked. */
export function ReplacePanel({ novelId, novelTitle, initialFind, onClose }: ReplacePanelProps) {
  const [find, setFind] = useState(initialFind);
  const [replacement, setReplacement] = useState('');
  const [options, setOptions] = useState<ReplaceOptions>({ wholeWord: false, matchCase: false });
  const [occurrences, setOccurrences] = useState<Occurrence[]>([]);
  const [unticked, setUnticked] = useState<ReadonlySet<string>>(new Set());
  const [message, setMessage] = useState('');

  useEffect(() => {
    let current = true;
    findOccurrences(novelId, find, options).then(
      (found) => {
        if (!current) return;
        setOccurrences(found);
        setUnticked(new Set());
      },
      (error: unknown) => console.error('Search failed:', error),
    );
    return () => {
      current = false;
    };
  }, [novelId, find, options]);

  const toggle = (key: string) =>
    setUnticked((previous) => {
      const next = new Set(previous);
      if (!next.delete(key)) next.add(key);
      return next;
    });

  const chosen = occurrences.filter((occurrence) => !unticked.has(occurrenceKey(occurrence)));

  const replace = async () => {
    try {
      const count = await replaceOccurrences(novelId, find, replacement, options, chosen);
      setMessage(`${count} reemplazos hechos. Cada capítulo cambiado tiene su versión anterior en el historial.`);
      setOccurrences(await findOccurrences(novelId, find, options));
    } catch (error) {
      console.error('Replace failed:', error);
      setMessage('No se pudo reemplazar: nada ha cambiado.');
    }
  };

  return (
    <div className="replace-panel glass" role="dialog" aria-label={`Reemplazar en ${novelTitle}`}>
      <h3>Reemplazar en {novelTitle}</h3>
      <input aria-label="Buscar texto" value={find} onChange={(event) => setFind(event.target.value)} />
      <input aria-label="Reemplazar por" value={replacement} onChange={(event) => setReplacement(event.target.value)} />
      <label>
        <input type="checkbox" checked={options.wholeWord} onChange={(event) => setOptions({ ...options, wholeWord: event.target.checked })} />
        Palabra completa
      </label>
      <label>
        <input type="checkbox" checked={options.matchCase} onChange={(event) => setOptions({ ...options, matchCase: event.target.checked })} />
        Distinguir mayúsculas
      </label>
      <ul className="replace-list">
        {occurrences.map((occurrence) => {
          const key = occurrenceKey(occurrence);
          return (
            <li key={key}>
              <label>
                <input type="checkbox" checked={!unticked.has(key)} onChange={() => toggle(key)} />
                <span className="replace-chapter">{occurrence.chapterTitle}</span>
                <span className="search-snippet">
                  …{occurrence.before}
                  <mark>{occurrence.match}</mark>
                  {occurrence.after}…
                </span>
              </label>
            </li>
          );
        })}
      </ul>
      {message && <p role="status">{message}</p>}
      <div className="replace-actions">
        <button type="button" className="button" onClick={onClose}>
          Cerrar
        </button>
        <button type="button" className="button button-primary" disabled={chosen.length === 0} onClick={() => void replace()}>
          Reemplazar ({chosen.length})
        </button>
      </div>
    </div>
  );
}
