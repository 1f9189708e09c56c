// The colour quantiser ships without type declarations.
declare module '@lokesh.dhakar/quantize' {
  type Rgb = [number, number, number];
  interface ColorMap {
    palette(): Rgb[];
  }
  /** Modified median-cut quantisation of the pixels into at most `maxColors` colours; false for no pixels. */
  export default function quantize(pixels: Rgb[], maxColors: number): ColorMap | false;
}
