import { Network } from 'lucide-react';
import { Suspense, useCallback } from 'react';
import { lazyScreen } from '../../lazyScreen';
import type { SheetEditing } from '../sheet/editing';
import type { Relation } from '../types';
import type { RelationGraphProps } from './RelationGraph';

const RelationGraph = lazyScreen<RelationGraphProps>(() => import('./RelationGraph').then((module) => module.default));

/**
 * The sheet's "Relaciones" section. The graph comes from its own chunk,
 * loaded when the section is first opened.
 */
export function RelationsSection({ editing }: { editing: SheetEditing }) {
  const { row, profile, changeProfile } = editing;
  const changeRelations = useCallback(
    (change: (list: Relation[]) => Relation[]) => changeProfile((current) => ({ ...current, relationships: change(current.relationships) })),
    [changeProfile],
  );
  if (row.novel_id === undefined || row.novel_id === null || row.novel_id === '') return null;
  if (row.id === undefined) {
    // Relations are kept by their owner's row; a character not stored yet has none to keep them in.
    return (
      <div className="glass relation-notice" data-testid="relations-unsaved">
        <Network size={22} aria-hidden />
        <p>Guarda el personaje antes de crear relaciones: todavía no existe en la base de datos.</p>
      </div>
    );
  }
  return (
    <Suspense fallback={<div className="canvas-shell" data-testid="relation-graph-loading" />}>
      <RelationGraph
        characterId={row.id}
        characterName={row.name ?? ''}
        novelId={row.novel_id}
        relations={profile.relationships}
        changeRelations={changeRelations}
      />
    </Suspense>
  );
}
