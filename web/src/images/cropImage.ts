export interface PixelCrop {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface Flip {
  horizontal: boolean;
  vertical: boolean;
}

/** Size of the box that holds a width × height image turned by `rotation` degrees. */
export function rotatedSize(width: number, height: number, rotation: number): { width: number; height: number } {
  const radians = (rotation * Math.PI) / 180;
  const cos = Math.abs(Math.cos(radians));
  const sin = Math.abs(Math.sin(radians));
  // Rounded: cos(90°) is not exactly 0 in floating point.
  return { width: Math.round(cos * width + sin * height), height: Math.round(sin * width + cos * height) };
}

function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.crossOrigin = 'anonymous';
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error('Failed to load image for cropping'));
    image.src = src;
  });
}

/**
 * Crops an image (after rotating and mirroring it) to a JPEG data URL, or
 * null when the page has no 2D canvas. The crop is in pixels of the rotated
 * image; transparent parts come out black.
 */
export async function cropImage(
  src: string,
  crop: PixelCrop,
  rotation = 0,
  flip: Flip = { horizontal: false, vertical: false },
): Promise<string | null> {
  const canvas = document.createElement('canvas');
  const context = canvas.getContext('2d');
  if (!context) return null;

  const image = await loadImage(src);
  const box = rotatedSize(image.width, image.height, rotation);
  canvas.width = box.width;
  canvas.height = box.height;
  context.translate(box.width / 2, box.height / 2);
  context.rotate((rotation * Math.PI) / 180);
  context.scale(flip.horizontal ? -1 : 1, flip.vertical ? -1 : 1);
  context.translate(-image.width / 2, -image.height / 2);
  context.drawImage(image, 0, 0);

  const pixels = context.getImageData(crop.x, crop.y, crop.width, crop.height);
  canvas.width = crop.width;
  canvas.height = crop.height;
  context.putImageData(pixels, 0, 0);
  return canvas.toDataURL('image/jpeg');
}
