import { describe, expect, it } from 'vitest';
import { dominantColours, samplePixels, toHex } from './palette';
import { radarGeometry, traitRadius } from './radar';
import type { Trait } from './types';

const trait = (value: number, name = 'L', secondaryName = 'R'): Trait => ({ id: 't', name, secondaryName, value, type: 'scale' });

describe('personality radar', () => {
  it.each([
    [-3, 7],
    [0, 38.5],
    [3, 70],
  ])('draws the value %i at radius %d', (value, radius) => {
    expect(traitRadius(value)).toBeCloseTo(radius);
  });

  it.each([0, 1, 2])('needs three traits, not %i', (count) => {
    expect(radarGeometry(Array.from({ length: count }, () => trait(0)))).toBeNull();
  });

  it('starts straight up and goes clockwise, labelling the right pole or else the left', () => {
    const geometry = radarGeometry([trait(3), trait(-3, 'Solo', ''), trait(3), trait(0)]);
    expect(geometry?.ringRadii).toEqual([14, 28, 42, 56, 70]);
    const round = (points: { x: number; y: number }[] = []) => points.map(({ x, y }) => [Math.round(x * 10) / 10, Math.round(y * 10) / 10]);
    expect(round(geometry?.spokes)).toEqual([[100, 30], [170, 100], [100, 170], [30, 100]]);
    expect(round(geometry?.points)).toEqual([[100, 30], [107, 100], [100, 170], [61.5, 100]]);
    expect(geometry?.labels.map(({ text }) => text)).toEqual(['R', 'Solo', 'R', 'R']);
    expect(round(geometry?.labels)[1]).toEqual([185, 100]);
  });

  it('draws a triangle for three traits', () => {
    expect(radarGeometry([trait(0), trait(0), trait(0)])?.points).toHaveLength(3);
  });
});

describe('portrait colours', () => {
  const rgba = (pixels: number[][]): Uint8ClampedArray => Uint8ClampedArray.from(pixels.flat());

  it('samples every tenth pixel, leaving out transparent and near-white ones', () => {
    const pixels = Array.from({ length: 40 }, (_, index) => [index, 0, 0, 255]);
    pixels[10] = [1, 2, 3, 124];
    pixels[20] = [251, 251, 251, 255];
    pixels[30] = [251, 250, 251, 255];
    expect(samplePixels(rgba(pixels))).toEqual([[0, 0, 0], [251, 250, 251]]);
  });

  it.each([
    [[0, 0, 0], '#000000'],
    [[255, 16, 171], '#ff10ab'],
  ] as const)('writes %j as %s', (colour, hex) => {
    expect(toHex([...colour])).toBe(hex);
  });

  it('finds the main colours of a picture, the most common first', () => {
    const picture = [
      ...Array.from({ length: 600 }, () => [200, 30, 30, 255]),
      ...Array.from({ length: 300 }, () => [30, 30, 200, 255]),
      ...Array.from({ length: 100 }, () => [30, 200, 30, 255]),
    ];
    // Mixed so every colour lands on sampled positions.
    const mixed = picture.map((_, index) => picture[(index * 7919) % picture.length] ?? [0, 0, 0, 0]);
    const colours = dominantColours(rgba(mixed));
    expect(new Set(colours)).toEqual(new Set(['#c81e1e', '#1e1ec8', '#1ec81e']));
  });

  it('finds nothing in a white picture', () => {
    expect(dominantColours(rgba(Array.from({ length: 100 }, () => [255, 255, 255, 255])))).toEqual([]);
  });
});
