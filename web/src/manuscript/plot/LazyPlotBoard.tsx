import { Suspense } from 'react';
import { lazyScreen } from '../../lazyScreen';
import type { PlotBoardProps } from './PlotBoard';

const PlotBoard = lazyScreen<PlotBoardProps>(() => import('./PlotBoard').then((module) => module.default));

/** The plot board from its own chunk: the canvas library loads only when the board is first shown. */
export function LazyPlotBoard(props: PlotBoardProps) {
  return (
    <Suspense fallback={<div className="canvas-shell" data-testid="plot-board-loading" />}>
      <PlotBoard {...props} />
    </Suspense>
  );
}
