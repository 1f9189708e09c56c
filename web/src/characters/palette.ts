import quantize from '@lokesh.dhakar/quantize';

// Dominant colours of a portrait, for the character's palette.

export type Rgb = [number, number, number];

const SAMPLE_EVERY = 10;
const MIN_ALPHA = 125;
const NEAR_WHITE = 250;
export const PORTRAIT_COLOURS = 3;

/**
 * Every tenth pixel of RGBA data, leaving out the mostly transparent ones and
 * the near-white ones (a white background would otherwise win).
 */
export function samplePixels(rgba: ArrayLike<number>, every = SAMPLE_EVERY): Rgb[] {
  const pixels: Rgb[] = [];
  const pixelCount = Math.floor(rgba.length / 4);
  for (let index = 0; index < pixelCount; index += every) {
    const offset = index * 4;
    const r = rgba[offset] ?? 0;
    const g = rgba[offset + 1] ?? 0;
    const b = rgba[offset + 2] ?? 0;
    const a = rgba[offset + 3] ?? 0;
    if (a < MIN_ALPHA) continue;
    if (r > NEAR_WHITE && g > NEAR_WHITE && b > NEAR_WHITE) continue;
    pixels.push([r, g, b]);
  }
  return pixels;
}

const hexByte = (value: number): string => Math.round(value).toString(16).padStart(2, '0');

export function toHex([r, g, b]: Rgb): string {
  return `#${hexByte(r)}${hexByte(g)}${hexByte(b)}`;
}

/** Up to `count` dominant colours as "#rrggbb", most important first; none for no usable pixel. */
export function dominantColours(rgba: ArrayLike<number>, count = PORTRAIT_COLOURS): string[] {
  const map = quantize(samplePixels(rgba), count);
  return map ? map.palette().slice(0, count).map(toHex) : [];
}

async function decode(src: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.src = src;
  await image.decode();
  return image;
}

/** The RGBA pixels of a picture, or null where the page has no 2D canvas. */
export async function pixelsOf(src: string): Promise<Uint8ClampedArray | null> {
  const image = await decode(src);
  const canvas = document.createElement('canvas');
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const context = canvas.getContext('2d');
  if (!context) return null;
  context.drawImage(image, 0, 0);
  return context.getImageData(0, 0, canvas.width, canvas.height).data;
}
