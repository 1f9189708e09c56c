import { Suspense } from 'react';
import { lazyScreen } from '../../lazyScreen';
import type { PlotBoardProps } from './PlotBoard';

const PlotBoard = lazyScreen<PlotBoardProps>(() => import('./PlotBoard').then((module) => module.default));

/** Loads the board's chunk ahead of its first showing; a failure is left for that showing to meet again. */
export function preloadPlotBoard(): void {
  PlotBoard.preload().catch((error: unknown) => console.warn('Plot board not preloaded:', error));
}

/** The plot board from its own chunk: the canvas library loads only when the board is first shown. */
export function LazyPlotBoard(props: PlotBoardProps) {
  return (
    <Suspense fallback={<div className="canvas-shell" data-testid="plot-board-loading" />}>
      <PlotBoard {...props} />
    </Suspense>
  );
}
