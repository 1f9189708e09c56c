import { BookA, Plus, Trash2 } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import type { Id } from '../store/mockStorage';
import type { LexiconEntry } from './lexicon';
import './lexicon.css';

interface LexiconPanelProps {
  entries: readonly LexiconEntry[];
  onAdd(word: string): void;
  onDelete(id: Id): void;
}

/** The editor's "Lexicón" tab: the novel's special words, added and removed by hand. */
export function LexiconPanel({ entries, onAdd, onDelete }: LexiconPanelProps) {
  const [word, setWord] = useState('');

  const add = (event: FormEvent) => {
    event.preventDefault();
    const trimmed = word.trim();
    if (trimmed === '') return;
    onAdd(trimmed);
    setWord('');
  };

  return (
    <section className="lexicon-panel" data-testid="lexicon-panel">
      <h3 className="side-heading">
        <BookA size={16} aria-hidden /> Diccionario de la Obra
      </h3>
      <p className="muted small">Guarda palabras especiales, nombres o términos únicos de tu mundo.</p>
      <form className="lexicon-form" onSubmit={add}>
        <input
          className="field"
          value={word}
          placeholder="Nueva palabra..."
          aria-label="Nueva palabra"
          onChange={(event) => setWord(event.target.value)}
        />
        <button type="submit" className="icon-button lexicon-add" aria-label="Agregar palabra">
          <Plus size={18} />
        </button>
      </form>
      {entries.length === 0 ? (
        <p className="muted small lexicon-empty">Tu diccionario está vacío.</p>
      ) : (
        <ul className="lexicon-list">
          {entries.map((entry) => (
            <li key={entry.id} className="lexicon-entry">
              <span className="lexicon-word-text">{entry.word}</span>
              <span className="lexicon-type">{entry.type}</span>
              <button
                type="button"
                className="icon-button lexicon-delete"
                aria-label={`Eliminar ${entry.word}`}
                onClick={() => onDelete(entry.id)}
              >
                <Trash2 size={14} />
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
