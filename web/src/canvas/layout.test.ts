import { describe, expect, it } from 'vitest';
import { neighbourhoodFocus, setFocus } from './focus';
import { layeredLayout } from './layout';

const BOX = { nodeWidth: 140, nodeHeight: 140, rankSep: 120, nodeSep: 100 };

describe('layered layout', () => {
  it('puts ranks 260 apart top to bottom and neighbours of a rank 240 apart', () => {
    const placed = layeredLayout(['a', 'b', 'c'], [{ source: 'a', target: 'b' }, { source: 'a', target: 'c' }], { ...BOX, direction: 'TB' });
    const [a, b, c] = ['a', 'b', 'c'].map((id) => placed.get(id)!);
    expect(b.y - a.y).toBe(260);
    expect(c.y).toBe(b.y);
    expect(Math.abs(c.x - b.x)).toBe(240);
  });

  it('runs ranks left to right, ignores edges to unknown nodes and keeps parallel edges', () => {
    const edges = [
      { source: 'a', target: 'b' },
      { source: 'a', target: 'b' },
      { source: 'a', target: 'gone' },
    ];
    const placed = layeredLayout(['a', 'b'], edges, { ...BOX, direction: 'LR' });
    expect(placed.get('b')!.x - placed.get('a')!.x).toBe(260);
    expect([...placed.keys()]).toEqual(['a', 'b']);
  });

  it('lays out each connected part alone and sets the parts side by side, a node gap apart, first ranks level', () => {
    const edges = [
      { source: 'a', target: 'b' },
      { source: 'c', target: 'd' },
    ];
    const placed = layeredLayout(['a', 'c', 'b', 'd', 'e'], edges, { ...BOX, direction: 'TB' });
    expect(Object.fromEntries(placed)).toEqual({
      a: { x: 0, y: 0 },
      b: { x: 0, y: 260 },
      c: { x: 240, y: 0 },
      d: { x: 240, y: 260 },
      e: { x: 480, y: 0 },
    });
  });
});

describe('focus', () => {
  const edges = [
    { id: 'ab', source: 'a', target: 'b' },
    { id: 'bc', source: 'b', target: 'c' },
    { id: 'cd', source: 'c', target: 'd' },
  ];

  it('keeps a node, its neighbours and the edges touching it', () => {
    const view = neighbourhoodFocus('b', edges);
    expect([...view.nodes!].sort()).toEqual(['a', 'b', 'c']);
    expect([...view.edges!].sort()).toEqual(['ab', 'bc']);
    expect(neighbourhoodFocus(null, edges)).toEqual({ nodes: null, edges: null });
  });

  it('keeps edges whose both ends are highlighted; an empty set dims everything', () => {
    expect([...setFocus(new Set(['b', 'c', 'd']), edges).edges!].sort()).toEqual(['bc', 'cd']);
    expect(setFocus(new Set(), edges)).toEqual({ nodes: new Set(), edges: new Set() });
  });
});
