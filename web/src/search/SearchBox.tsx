import { Search } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { markOnOpen } from './pendingMatches';
import { ReplacePanel } from './ReplacePanel';
import { MATCH_END, MATCH_START, groupHits, searchLibrary, type SearchGroup, type SearchHit } from './search';
import type { SearchKind } from './searchIndex';
import './search.css';

const KIND_LABELS: Record<SearchKind, string> = {
  chapter: 'Capítulos',
  note: 'Notas',
  lexicon: 'Lexicón',
  character: 'Personajes',
  location: 'Lugares',
  item: 'Objetos',
  faction: 'Facciones',
  magic_system: 'Sistemas de magia',
  culture: 'Culturas',
  timeline_event: 'Cronología',
  bestiary: 'Bestiario',
};

// Long enough that a word typed at speed runs one search, not one per letter.
const TYPING_PAUSE_MS = 150;

/** Where a hit opens: a chapter in its editor; other records on their screen. */
export function hitAddress(hit: SearchHit): string {
  const novel = hit.novelId ?? '';
  switch (hit.kind) {
    case 'chapter':
      return `/novelas/editor?id=${novel}&chapter=${hit.id}`;
    case 'note':
    case 'lexicon':
      return `/novelas/editor?id=${novel}`;
    case 'character':
      return `/personajes?id=${hit.id}`;
    default:
      return `/worldbuilding?novelId=${novel}`;
  }
}

function Snippet({ text }: { text: string }) {
  // Even pieces are plain text, odd ones the matches between the markers.
  const pieces = text.split(new RegExp(`[${MATCH_START}${MATCH_END}]`));
  return <span className="search-snippet">{pieces.map((piece, index) => (index % 2 === 1 ? <mark key={index}>{piece}</mark> : piece))}</span>;
}

/** The header's library search: results as the writer types, grouped by novel and kind. */
export function SearchBox() {
  const navigate = useNavigate();
  const [typed, setTyped] = useState('');
  // The groups found, with the text they answer.
  const [answer, setAnswer] = useState<{ typed: string; groups: SearchGroup[] } | null>(null);
  const latest = useRef('');
  const [replacing, setReplacing] = useState<{ novelId: number; novelTitle: string; find: string } | null>(null);

  useEffect(() => {
    latest.current = typed;
    if (typed.trim() === '') {
      setAnswer(null);
      return;
    }
    const timer = window.setTimeout(() => {
      searchLibrary(typed)
        .then(groupHits)
        .then((found) => {
          // An answer to older text never replaces a newer one's.
          if (latest.current === typed) setAnswer({ typed, groups: found });
        })
        .catch((error: unknown) => console.error('Search failed:', error));
    }, TYPING_PAUSE_MS);
    return () => window.clearTimeout(timer);
  }, [typed]);

  const open = (hit: SearchHit) => {
    if (hit.kind === 'chapter') markOnOpen(hit.id, typed);
    setAnswer(null);
    setTyped('');
    void navigate(hitAddress(hit));
  };

  return (
    <div className="search-box">
      <label className="search glass">
        <Search size={16} aria-hidden />
        <input
          type="search"
          placeholder="Buscar en tus historias..."
          aria-label="Buscar"
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Escape') setTyped('');
          }}
        />
      </label>
      {answer && (
        <div className="search-results glass" role="listbox" aria-label="Resultados de búsqueda" data-query={answer.typed}>
          {answer.groups.length === 0 && <p className="search-empty">Sin resultados</p>}
          {answer.groups.map((group) => (
            <section key={`${group.novelId ?? ''}:${group.kind}`} className="search-group">
              <h3>
                {group.novelTitle} · {KIND_LABELS[group.kind]}
                {group.kind === 'chapter' && group.novelId !== null && (
                  <button
                    type="button"
                    className="search-replace-button"
                    onClick={() => {
                      setReplacing({ novelId: group.novelId!, novelTitle: group.novelTitle, find: typed.trim() });
                      setAnswer(null);
                    }}
                  >
                    Reemplazar…
                  </button>
                )}
              </h3>
              {group.hits.map((hit) => (
                <button key={`${hit.kind}:${hit.id}`} type="button" role="option" aria-selected={false} className="search-hit" onClick={() => open(hit)}>
                  <strong>{hit.title || 'Sin título'}</strong>
                  <Snippet text={hit.snippet} />
                </button>
              ))}
            </section>
          ))}
        </div>
      )}
      {replacing && (
        <ReplacePanel
          novelId={replacing.novelId}
          novelTitle={replacing.novelTitle}
          initialFind={replacing.find}
          onClose={() => setReplacing(null)}
        />
      )}
    </div>
  );
}
