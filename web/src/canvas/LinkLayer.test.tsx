import { Position, ReactFlow, ReactFlowProvider, type Node, type Viewport } from '@xyflow/react';
import { render } from '@testing-library/react';
import type { CSSProperties } from 'react';
import { beforeAll, describe, expect, test } from 'vitest';
import { fixedBox } from './fixedNodes';
import { LinkLayer, type LinkEnds } from './LinkLayer';

// jsdom has no ResizeObserver, which the flow asks for on mounting; it lays
// nothing out either, so the nodes below arrive with their size and handles
// declared, as the graphs give them.
beforeAll(() => {
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
});

const BOX = fixedBox(100, 50, [
  ['source', Position.Right],
  ['target', Position.Left],
]);

const box = (id: string, x: number, y: number, hidden = false): Node => ({ id, position: { x, y }, data: {}, hidden, ...BOX });

interface TestLink {
  id: string;
  source: string;
  target: string;
  faded?: boolean;
}

const route = (ends: LinkEnds) =>
  [`M${ends.sourceX},${ends.sourceY} L${ends.targetX},${ends.targetY}`, (ends.sourceX + ends.targetX) / 2, (ends.sourceY + ends.targetY) / 2] as const;

function drawGraph(nodes: Node[], links: TestLink[], { labelsNearView = false, viewport }: { labelsNearView?: boolean; viewport?: Viewport } = {}) {
  const line = (link: TestLink, path: string) => <path data-id={link.id} d={path} />;
  const label = (link: TestLink, style: CSSProperties) => (
    <div data-label={link.id} style={style}>
      {link.id}
    </div>
  );
  const graph = (shown: Node[], view = viewport) => (
    <ReactFlowProvider>
      <div style={{ width: 800, height: 600 }}>
        <ReactFlow nodes={shown} viewport={view} minZoom={0.01}>
          <LinkLayer links={links} route={route} line={line} label={label} labelsNearView={labelsNearView} />
        </ReactFlow>
      </div>
    </ReactFlowProvider>
  );
  const view = render(graph(nodes));
  return { ...view, redraw: (shown: Node[], moved?: Viewport) => view.rerender(graph(shown, moved)) };
}

const pathOf = (container: HTMLElement, id: string) => container.querySelector(`path[data-id="${id}"]`)?.getAttribute('d');

describe('LinkLayer', () => {
  test('draws every link into one svg, from the source handle to the target handle, with its label at the middle', () => {
    const { container } = drawGraph(
      [box('a', 0, 0), box('b', 300, 0), box('c', 300, 200)],
      [
        { id: 'ab', source: 'a', target: 'b' },
        { id: 'ac', source: 'a', target: 'c', faded: true },
        { id: 'bc', source: 'b', target: 'c' },
      ],
    );
    const lines = [...container.querySelectorAll('path[data-id]')];
    expect(lines.map((line) => line.getAttribute('data-id'))).toEqual(['ab', 'ac', 'bc']);
    const svgs = new Set(lines.map((line) => line.closest('svg')));
    expect(svgs.size).toBe(1);
    expect(container.querySelectorAll('svg:has(path[data-id])')).toHaveLength(1);
    // The flow draws no edge svg of its own.
    expect(container.querySelector('.react-flow__edge')).toBeNull();
    expect(pathOf(container, 'ab')).toBe('M103,25 L297,25');
    expect(pathOf(container, 'bc')).toBe('M403,25 L297,225');
    const label = container.querySelector<HTMLElement>('[data-label="ac"]');
    expect(label?.style.transform).toBe('translate(-50%, -50%) translate(200px, 125px)');
    expect(label?.style.opacity).toBe('0.05');
    expect(container.querySelector<SVGElement>('path[data-id="ac"]')?.closest('g')?.style.opacity).toBe('0.05');
  });

  test('draws no link to a hidden or missing node, and follows a node that moves', () => {
    const links = [
      { id: 'ab', source: 'a', target: 'b' },
      { id: 'ah', source: 'a', target: 'h' },
      { id: 'ax', source: 'a', target: 'gone' },
    ];
    const { container, redraw } = drawGraph([box('a', 0, 0), box('b', 300, 0), box('h', 0, 300, true)], links);
    expect([...container.querySelectorAll('path[data-id]')].map((line) => line.getAttribute('data-id'))).toEqual(['ab']);
    expect(container.querySelectorAll('[data-label]')).toHaveLength(1);

    redraw([box('a', 0, 0), box('b', 300, 100), box('h', 0, 300)]);
    expect(pathOf(container, 'ab')).toBe('M103,25 L297,125');
    expect(pathOf(container, 'ah')).toBe('M103,25 L-3,325');
    expect(pathOf(container, 'ax')).toBeUndefined();
  });

  test('near the view only: draws every line but puts in the page only the labels near the view, and follows the view', () => {
    const nodes = [box('a', 0, 0), box('b', 300, 0), box('c', 20_000, 0), box('d', 20_300, 0)];
    const links = [
      { id: 'ab', source: 'a', target: 'b' },
      { id: 'cd', source: 'c', target: 'd' },
    ];
    const labels = () => [...container.querySelectorAll('[data-label]')].map((label) => label.getAttribute('data-label'));
    const { container, redraw } = drawGraph(nodes, links, { labelsNearView: true, viewport: { x: 0, y: 0, zoom: 1 } });
    expect(container.querySelectorAll('path[data-id]')).toHaveLength(2);
    expect(labels()).toEqual(['ab']);

    redraw(nodes, { x: -19_900, y: 0, zoom: 1 });
    expect(labels()).toEqual(['cd']);
    // Zoomed far out, both are near the view.
    redraw(nodes, { x: 0, y: 0, zoom: 0.02 });
    expect(labels()).toEqual(['ab', 'cd']);
  });
});
