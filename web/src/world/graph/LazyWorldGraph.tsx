import { ArrowLeft } from 'lucide-react';
import { Suspense } from 'react';
import { lazyScreen } from '../../lazyScreen';
import type { WorldGraphProps } from './WorldGraph';

const WorldGraph = lazyScreen<WorldGraphProps>(() => import('./WorldGraph').then((module) => module.default));

/**
 * The hub's "Grafo de Conexiones" page. The canvas comes from its own chunk,
 * loaded when the page is first opened.
 */
export function WorldGraphPage({ onBack, ...graph }: WorldGraphProps & { onBack(): void }) {
  return (
    <section className="wb-page" data-testid="world-graph-page">
      <button type="button" className="link-button" onClick={onBack}>
        <ArrowLeft size={16} aria-hidden /> VOLVER
      </button>
      <Suspense fallback={<div className="canvas-shell" data-testid="world-graph-loading" />}>
        <WorldGraph {...graph} />
      </Suspense>
    </section>
  );
}
