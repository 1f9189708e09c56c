import type { Trait } from './types';

// The personality radar: a 200 × 200 drawing with one spoke per trait, the
// first pointing up and the others following clockwise.

export const RADAR_SIZE = 200;
const CENTRE = RADAR_SIZE / 2;
const RADIUS = 70;
const LABEL_RADIUS = 85;
const RING_FRACTIONS = [0.2, 0.4, 0.6, 0.8, 1] as const;
export const MIN_RADAR_TRAITS = 3;

export interface Point {
  x: number;
  y: number;
}

export interface RadarLabel extends Point {
  text: string;
}

export interface RadarGeometry {
  ringRadii: number[];
  /** Outer end of each spoke. */
  spokes: Point[];
  /** Corners of the trait polygon, in trait order. */
  points: Point[];
  labels: RadarLabel[];
}

function angleOf(index: number, count: number): number {
  return (index * 2 * Math.PI) / count - Math.PI / 2;
}

function pointAt(radius: number, angle: number): Point {
  return { x: CENTRE + radius * Math.cos(angle), y: CENTRE + radius * Math.sin(angle) };
}

/** Distance from the centre for a value of −3 to 3: never the centre itself, so −3 still shows. */
export function traitRadius(value: number): number {
  return RADIUS * (0.1 + (0.9 * (value + 3)) / 6);
}

/** The drawing for the traits, or null when fewer than three would make no shape. */
export function radarGeometry(traits: readonly Trait[]): RadarGeometry | null {
  const count = traits.length;
  if (count < MIN_RADAR_TRAITS) return null;
  const angles = traits.map((_, index) => angleOf(index, count));
  return {
    ringRadii: RING_FRACTIONS.map((fraction) => RADIUS * fraction),
    spokes: angles.map((angle) => pointAt(RADIUS, angle)),
    points: traits.map((trait, index) => pointAt(traitRadius(trait.value), angles[index] ?? 0)),
    labels: traits.map((trait, index) => ({
      ...pointAt(LABEL_RADIUS, angles[index] ?? 0),
      text: trait.secondaryName || trait.name,
    })),
  };
}
