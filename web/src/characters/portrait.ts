import { hasHost } from '../store/bridge';
import { saveCharacterImage } from '../images/images';
import { dominantColours, pixelsOf } from './palette';
import type { CharacterRow } from './types';

const isMissing = (value: unknown): boolean => value === undefined || value === null || value === '';

/**
 * Stores a cropped portrait and returns the reference for the row's `image`:
 * a file below the novel's folder ("uncategorized" without a novel), named
 * after the character ("temp_" and the time while it is unsaved). Without
 * the host there is no file store, so the picture stays inline.
 */
export async function storePortrait(row: CharacterRow, jpegDataUrl: string, now = Date.now()): Promise<string> {
  if (!hasHost()) return jpegDataUrl;
  const folderKey = isMissing(row.novel_id) ? 'uncategorized' : String(row.novel_id);
  const baseName = isMissing(row.id) ? `temp_${now}` : String(row.id);
  return saveCharacterImage(folderKey, baseName, jpegDataUrl);
}

/** The palette a portrait suggests; none where the page cannot read pixels. */
export async function portraitColours(dataUrl: string): Promise<string[]> {
  const pixels = await pixelsOf(dataUrl);
  return pixels ? dominantColours(pixels) : [];
}
