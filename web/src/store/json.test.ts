import { afterEach, describe, expect, it, vi } from 'vitest';
import { safeParse } from './json';

describe('safeParse', () => {
  afterEach(() => vi.restoreAllMocks());

  const list = [1, 2];
  it.each([
    ['absent', undefined, 'fb', 'fb'],
    ['NULL', null, 'fb', 'fb'],
    ['empty text', '', 'fb', 'fb'],
    ['JSON text', '{"a":[1]}', {}, { a: [1] }],
    ['a stored "null"', 'null', [], []],
    ['a number', 5, 0, 5],
  ])('%s', (_case, value, fallback, expected) => {
    expect(safeParse(value, fallback)).toEqual(expected);
  });

  it('returns an object or array unchanged', () => {
    expect(safeParse(list, [])).toBe(list);
  });

  it('logs text that is not JSON and gives the fallback', () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const fallback: number[] = [];
    expect(safeParse('not json', fallback)).toBe(fallback);
    expect(log).toHaveBeenCalledWith('Error parsing JSON:', 'not json', expect.any(SyntaxError));
  });
});
