import { describe, expect, test } from 'vitest';
import { boardView, boundsOf } from './boardView';

const BOARD = { width: 1000, height: 560 };
// The controls' rectangles on a board of that size, in screen pixels.
const MINI_MAP = { left: BOARD.width - 215, top: 15, right: BOARD.width - 15, bottom: 165 };
const TOOLS = { left: 0, top: 0, right: 60, bottom: BOARD.height };
const TOP_BAR = { left: 0, top: 0, right: 500, bottom: 48 };

const overlap = (a: typeof MINI_MAP, b: typeof MINI_MAP) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

describe('the board fitted into view', () => {
  test.each([
    ['a row of cards', [{ x: 0, y: 0 }, { x: 400, y: 0 }, { x: 800, y: 0 }]],
    ['a column of cards', [{ x: 0, y: 0 }, { x: 0, y: 350 }, { x: 0, y: 700 }]],
    ['a block of cards', [{ x: 0, y: 0 }, { x: 800, y: 0 }, { x: 0, y: 700 }, { x: 800, y: 700 }]],
  ])('leaves every card of %s whole and clear of the controls', (_, places) => {
    const cards = places.map((place) => ({ ...place, width: 280, height: 180 }));
    const bounds = boundsOf(cards);
    expect(bounds).not.toBeNull();
    const { x, y, zoom } = boardView(bounds!, BOARD.width, BOARD.height, 0.1, 2);
    for (const card of cards) {
      const shown = { left: x + card.x * zoom, top: y + card.y * zoom, right: x + (card.x + card.width) * zoom, bottom: y + (card.y + card.height) * zoom };
      expect(shown.left).toBeGreaterThanOrEqual(0);
      expect(shown.right).toBeLessThanOrEqual(BOARD.width);
      expect(shown.bottom).toBeLessThanOrEqual(BOARD.height);
      for (const control of [MINI_MAP, TOOLS, TOP_BAR]) expect(overlap(shown, control)).toBe(false);
    }
  });

  test('shows the first cards of a board too long to fit, clear of the controls', () => {
    const cards = Array.from({ length: 300 }, (_, index) => ({ x: (index % 3) * 400, y: Math.floor(index / 3) * 350, width: 280, height: 180 }));
    const { x, y, zoom } = boardView(boundsOf(cards)!, BOARD.width, BOARD.height, 0.1, 2);
    expect(zoom).toBe(0.1);
    const first = { left: x, top: y, right: x + 280 * zoom, bottom: y + 180 * zoom };
    expect(first.left).toBeGreaterThanOrEqual(0);
    expect(first.top).toBeGreaterThanOrEqual(0);
    for (const control of [MINI_MAP, TOOLS, TOP_BAR]) expect(overlap(first, control)).toBe(false);
  });

  test('has no bounds without nodes', () => {
    expect(boundsOf([])).toBeNull();
  });
});
