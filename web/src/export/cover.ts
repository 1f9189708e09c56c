import { readImageFile } from '../images/images';

// The novel's cover as bytes with the type the bytes really have (a cover
// saved as "cover.jpg" may hold a PNG), and its size in pixels.

export type CoverType = 'png' | 'jpeg' | 'gif' | 'webp';

export interface Cover {
  bytes: Uint8Array<ArrayBuffer>;
  type: CoverType;
  width: number;
  height: number;
}

export const COVER_MEDIA_TYPES: Record<CoverType, string> = {
  png: 'image/png',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
};

export const COVER_EXTENSIONS: Record<CoverType, string> = { png: 'png', jpeg: 'jpg', gif: 'gif', webp: 'webp' };

const ascii = (bytes: Uint8Array, at: number, length: number) => String.fromCharCode(...bytes.subarray(at, at + length));

export function sniffImageType(bytes: Uint8Array): CoverType | null {
  if (bytes.length >= 8 && bytes[0] === 0x89 && ascii(bytes, 1, 3) === 'PNG') return 'png';
  if (bytes.length >= 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) return 'jpeg';
  if (ascii(bytes, 0, 4) === 'GIF8') return 'gif';
  if (ascii(bytes, 0, 4) === 'RIFF' && ascii(bytes, 8, 4) === 'WEBP') return 'webp';
  return null;
}

/** Width and height from the image header, or null when the header cannot be read. */
export function imageSize(bytes: Uint8Array, type: CoverType): { width: number; height: number } | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  try {
    switch (type) {
      case 'png':
        return { width: view.getUint32(16), height: view.getUint32(20) };
      case 'gif':
        return { width: view.getUint16(6, true), height: view.getUint16(8, true) };
      case 'webp': {
        const chunk = ascii(bytes, 12, 4);
        if (chunk === 'VP8 ') return { width: view.getUint16(26, true) & 0x3fff, height: view.getUint16(28, true) & 0x3fff };
        if (chunk === 'VP8L') {
          const bits = view.getUint32(21, true);
          return { width: (bits & 0x3fff) + 1, height: ((bits >> 14) & 0x3fff) + 1 };
        }
        if (chunk === 'VP8X') {
          const width = 1 + (view.getUint16(24, true) | (bytes[26]! << 16));
          const height = 1 + (view.getUint16(27, true) | (bytes[29]! << 16));
          return { width, height };
        }
        return null;
      }
      case 'jpeg': {
        // The first start-of-frame marker holds the size.
        let at = 2;
        while (at + 9 < bytes.length) {
          if (bytes[at] !== 0xff) return null;
          const marker = bytes[at + 1]!;
          if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
            return { width: view.getUint16(at + 7), height: view.getUint16(at + 5) };
          }
          at += 2 + view.getUint16(at + 2);
        }
        return null;
      }
    }
  } catch {
    return null;
  }
}

function dataUrlBytes(dataUrl: string): Uint8Array<ArrayBuffer> {
  const comma = dataUrl.indexOf(',');
  if (comma < 0) throw new Error('Malformed data URL');
  const head = dataUrl.slice(0, comma);
  const body = dataUrl.slice(comma + 1);
  if (!/;base64$/i.test(head)) return new TextEncoder().encode(decodeURIComponent(body)) as Uint8Array<ArrayBuffer>;
  const binary = atob(body.replace(/\s+/g, ''));
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index++) bytes[index] = binary.charCodeAt(index);
  return bytes;
}

/** A cover from its bytes; fails when they are no picture of a known type. */
export function coverFromBytes(bytes: Uint8Array<ArrayBuffer>): Cover {
  const type = sniffImageType(bytes);
  if (!type) throw new Error('The cover is not a PNG, JPEG, GIF or WebP picture');
  const size = imageSize(bytes, type);
  if (!size || size.width <= 0 || size.height <= 0) throw new Error('The cover picture has no readable size');
  return { bytes, type, ...size };
}

/**
 * The cover from a stored path or a data URL. Any failure is logged under
 * `logPrefix` and yields null: the export goes on without a cover.
 */
export async function loadCover(image: string | null | undefined, logPrefix: string): Promise<Cover | null> {
  if (!image) return null;
  try {
    const bytes = image.startsWith('data:') ? dataUrlBytes(image) : await readImageFile(image);
    if (!bytes) throw new Error(`Cannot read ${image}`);
    return coverFromBytes(bytes);
  } catch (error) {
    console.error(logPrefix, error);
    return null;
  }
}

/**
 * The cover as PNG or JPEG, which every format takes: other types are drawn
 * again as PNG where the page can decode them. Null when it cannot.
 */
export async function printableCover(cover: Cover): Promise<Cover | null> {
  if (cover.type === 'png' || cover.type === 'jpeg') return cover;
  try {
    const bitmap = await createImageBitmap(new Blob([cover.bytes], { type: COVER_MEDIA_TYPES[cover.type] }));
    const canvas = document.createElement('canvas');
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    canvas.getContext('2d')?.drawImage(bitmap, 0, 0);
    bitmap.close();
    const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
    if (!blob) return null;
    return coverFromBytes(new Uint8Array(await blob.arrayBuffer()));
  } catch (error) {
    console.error('Scale image error:', error);
    return null;
  }
}

/** The cover for PDF and Word, or null (logged) when there is none to draw. */
export async function loadPrintableCover(image: string | null | undefined): Promise<Cover | null> {
  const cover = await loadCover(image, 'Scale image error:');
  return cover && printableCover(cover);
}
