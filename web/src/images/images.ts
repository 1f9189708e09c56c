import { BaseDirectory, fsExists, fsMkdir, fsReadFile, fsWriteFile, pathJoin, pathResolveDirectory } from '../store/hostCommands';

// Pictures live as files below Documents/Quillmere; rows keep the absolute
// path. Files are only ever added: a replaced picture stays on disk.

const PRODUCT_FOLDER = 'Quillmere';
const DOCUMENTS = BaseDirectory.Document;

function documentDir(): Promise<string> {
  return pathResolveDirectory(DOCUMENTS);
}

/** File extension for a data URL's image type; anything unrecognisable is treated as JPEG. */
export function imageExtension(dataUrl: string): string {
  const match = /^data:image\/([^;]*);base64,/i.exec(dataUrl);
  const subtype = match?.[1]?.toLowerCase();
  if (!subtype || !/^[a-z+]+$/.test(subtype) || subtype === 'jpeg') return 'jpg';
  return subtype;
}

function decodeDataUrl(dataUrl: string): Uint8Array {
  const comma = dataUrl.indexOf(',');
  const binary = atob(comma >= 0 ? dataUrl.slice(comma + 1) : dataUrl);
  return Uint8Array.from(binary, (char) => char.charCodeAt(0));
}

/**
 * Folder keys and names come from callers (ids, "uncategorized", "temp_…");
 * one that could step into another folder is refused rather than written.
 */
function assertPlainSegment(segment: string): void {
  if (segment === '' || segment === '.' || segment === '..' || /[/\\\0]/.test(segment)) {
    throw new Error(`Invalid image folder or file name: ${JSON.stringify(segment)}`);
  }
}

async function saveImage(folders: readonly string[], baseName: string, dataUrl: string, failure: string): Promise<string> {
  try {
    [...folders, baseName].forEach(assertPlainSegment);
    const documents = await documentDir();
    const folder = await pathJoin([PRODUCT_FOLDER, ...folders]);
    if (!(await fsExists(folder, DOCUMENTS))) await fsMkdir(folder, DOCUMENTS, true);
    const fileName = `${baseName}_${Date.now()}.${imageExtension(dataUrl)}`;
    const bytes = decodeDataUrl(dataUrl);
    const relative = await pathJoin([folder, fileName]);
    await fsWriteFile(relative, DOCUMENTS, bytes);
    return await pathJoin([documents, relative]);
  } catch (error) {
    console.error(failure, error);
    throw error;
  }
}

const novelFolder = (folderKey: string | number): string[] => ['novels', String(folderKey)];

export function saveCharacterImage(folderKey: string | number, name: string, dataUrl: string): Promise<string> {
  return saveImage([...novelFolder(folderKey), 'characters'], name, dataUrl, 'Failed to save image to disk:');
}

export function saveLocationImage(folderKey: string | number, name: string, dataUrl: string): Promise<string> {
  return saveImage([...novelFolder(folderKey), 'locations'], name, dataUrl, 'Failed to save location image:');
}

export function saveItemImage(folderKey: string | number, name: string, dataUrl: string): Promise<string> {
  return saveImage([...novelFolder(folderKey), 'items'], name, dataUrl, 'Failed to save item image:');
}

export function saveFactionImage(folderKey: string | number, name: string, dataUrl: string): Promise<string> {
  return saveImage([...novelFolder(folderKey), 'factions'], name, dataUrl, 'Failed to save faction image:');
}

export function saveNovelCover(novelId: string | number, dataUrl: string): Promise<string> {
  return saveImage(novelFolder(novelId), 'cover', dataUrl, 'Failed to save novel cover:');
}

export function saveUserAvatar(dataUrl: string): Promise<string> {
  return saveImage(['user'], 'avatar', dataUrl, 'Failed to save user avatar:');
}

/** References an image element can use as they are, without reading a file. */
export function isDirectImageReference(reference: string): boolean {
  return reference.startsWith('data:') || reference.startsWith('http');
}

/**
 * The part of a stored path below its product folder, as path segments, or
 * null when it has none. The last folder named exactly like the product folder
 * counts, so a user or Documents folder whose name contains it is not taken
 * for it; a tail that climbs out with ".." is not followed.
 */
function productTail(reference: string): string[] | null {
  const segments = reference.replace(/\\/g, '/').split('/');
  const index = segments.lastIndexOf(PRODUCT_FOLDER);
  if (index < 0) return null;
  const tail = segments.slice(index + 1).filter((segment) => segment !== '');
  if (tail.length === 0 || tail.some((segment) => segment === '.' || segment === '..')) return null;
  return tail;
}

/**
 * Reads a stored image file. A path written on another machine or under
 * another user name is looked up again below the current Documents folder.
 * Yields null when neither can be read.
 */
export async function readImageFile(reference: string): Promise<Uint8Array<ArrayBuffer> | null> {
  try {
    return await fsReadFile(reference);
  } catch {
    // Not there any more: maybe the Documents folder moved.
  }
  const tail = productTail(reference);
  if (!tail) return null;
  try {
    const recovered = await pathJoin([await documentDir(), PRODUCT_FOLDER, ...tail]);
    console.warn('Attempting to recover image path:', recovered);
    return await fsReadFile(recovered);
  } catch {
    console.error('Failed to recover local image:', reference);
    return null;
  }
}

const MEDIA_TYPES: Record<string, string> = {
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  png: 'image/png',
  webp: 'image/webp',
  avif: 'image/avif',
  gif: 'image/gif',
  'svg+xml': 'image/svg+xml',
};

/** Media type from a file name's extension, so the web view need not guess. */
export function imageMediaType(path: string): string {
  const extension = /\.([^./\\]+)$/.exec(path)?.[1]?.toLowerCase() ?? '';
  return MEDIA_TYPES[extension] ?? '';
}
