import { describe, expect, it } from 'vitest';
import { todayWordsCaption } from './dashboardData';

describe("the caption of today's words", () => {
  it.each([
    [0, ''],
    [-5, ''],
    [Number.NaN, ''],
    [1, '+1 hoy'],
    [640, '+640 hoy'],
    [999, '+999 hoy'],
    [1000, '+1k hoy'],
    [1240, '+1.2k hoy'],
    [12_960, '+13k hoy'],
  ])('%d words read "%s"', (words, caption) => {
    expect(todayWordsCaption(words)).toBe(caption);
  });
});
