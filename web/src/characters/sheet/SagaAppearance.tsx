import { Crown } from 'lucide-react';
import { containsId, makeOriginal, toggleLinkedNovel } from '../lists';
import type { NovelRow } from '../types';
import type { SheetEditing } from './editing';
import { Panel } from './fields';

/** "Aparición en Saga": the home novel and the other novels the character appears in. */
export function SagaAppearance({ editing, novels }: { editing: SheetEditing; novels: readonly NovelRow[] }) {
  const home = editing.row.novel_id ?? null;
  const linked = editing.profile.secondary_novels;

  const makeHome = (novel: NovelRow) => {
    const links = makeOriginal({ novel_id: home, secondary_novels: linked }, novel.id);
    editing.changeRow({ novel_id: links.novel_id });
    editing.changeProfile((profile) => ({ ...profile, secondary_novels: links.secondary_novels }));
  };

  return (
    <Panel title="Aparición en Saga">
      <ul className="cs-saga-list">
        {novels.map((novel) => {
          const isHome = home !== null && String(home) === String(novel.id);
          const isLinked = !isHome && containsId(linked, novel.id);
          return (
            <li key={String(novel.id)} className={`cs-saga-row ${isHome || isLinked ? 'is-on' : ''}`}>
              <label>
                <input
                  type="checkbox"
                  checked={isHome || isLinked}
                  disabled={isHome}
                  onChange={() =>
                    editing.changeProfile((profile) => ({
                      ...profile,
                      secondary_novels: toggleLinkedNovel(profile.secondary_novels, novel.id),
                    }))
                  }
                />
                <span>{novel.title}</span>
              </label>
              {isHome ? (
                <span className="badge badge-brand">
                  <Crown size={11} aria-hidden />Original
                </span>
              ) : null}
              {isLinked ? (
                <button type="button" className="link-button small" title="Establecer como proyecto original" onClick={() => makeHome(novel)}>
                  Hacer Original
                </button>
              ) : null}
            </li>
          );
        })}
      </ul>
    </Panel>
  );
}
