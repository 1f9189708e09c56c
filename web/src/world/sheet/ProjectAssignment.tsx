import { containsId, makeOriginal, toggleLinkedNovel, type NovelLinks } from '../../characters/lists';
import { sameId, type Id, type NovelRow } from './records';

interface ProjectAssignmentProps {
  title?: string;
  text: string;
  allNovels: readonly NovelRow[];
  home: Id | null;
  linked: readonly Id[];
  onChange(links: NovelLinks): void;
}

/** The novels an entity belongs to: its home novel ("ORIGINAL") and the linked ones. */
export function ProjectAssignment({ title = 'Asignación a Proyectos (Saga)', text, allNovels, home, linked, onChange }: ProjectAssignmentProps) {
  return (
    <section className="cs-panel glass wb-projects" data-testid="project-assignment">
      <h3 className="cs-panel-title">{title}</h3>
      <p className="muted small">{text}</p>
      <ul className="cs-saga-list">
        {allNovels.map((novel) => {
          const isHome = sameId(home, novel.id);
          const isLinked = !isHome && containsId(linked, novel.id);
          return (
            <li key={String(novel.id)} className={`cs-saga-row ${isHome || isLinked ? 'is-on' : ''}`}>
              <label>
                <input
                  type="checkbox"
                  checked={isHome || isLinked}
                  disabled={isHome}
                  onChange={() => onChange({ novel_id: home, secondary_novels: toggleLinkedNovel(linked, novel.id) })}
                />
                <span>
                  {novel.title}
                  {isHome ? ' (ORIGINAL)' : ''}
                </span>
              </label>
              {isLinked ? (
                <button
                  type="button"
                  className="link-button small"
                  title="Establecer como proyecto original"
                  onClick={() => onChange(makeOriginal({ novel_id: home, secondary_novels: [...linked] }, novel.id))}
                >
                  Hacer Original
                </button>
              ) : null}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
