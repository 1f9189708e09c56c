import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { harnessAvailable, startHarness, type HostHarness } from '../test/hostHarness';
import { cropImage, rotatedSize } from './cropImage';
import {
  imageExtension,
  readImageFile,
  saveCharacterImage,
  saveFactionImage,
  saveItemImage,
  saveLocationImage,
  saveNovelCover,
  saveUserAvatar,
} from './images';
import { LocalImage, useLocalImage } from './useLocalImage';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const PNG_BYTES = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 1, 2, 255]);
const PNG_URL = `data:image/png;base64,${Buffer.from(PNG_BYTES).toString('base64')}`;

afterEach(() => vi.restoreAllMocks());

describe('imageExtension', () => {
  it.each([
    ['data:image/png;base64,AA', 'png'],
    ['data:image/JPEG;base64,AA', 'jpg'],
    ['data:image/jpg;base64,AA', 'jpg'],
    ['data:image/webp;base64,AA', 'webp'],
    ['data:image/avif;base64,AA', 'avif'],
    ['data:image/GIF;base64,AA', 'gif'],
    ['data:image/svg+xml;base64,AA', 'svg+xml'],
    ['data:image/x-icon;base64,AA', 'jpg'],
    ['data:image/png,AA', 'jpg'],
    ['data:text/plain;base64,AA', 'jpg'],
    ['AAAA', 'jpg'],
  ])('%s → %s', (dataUrl, extension) => {
    expect(imageExtension(dataUrl)).toBe(extension);
  });
});

describe('crop operation', () => {
  it.each([
    [100, 50, 0, 100, 50],
    [100, 50, 90, 50, 100],
    [100, 50, 180, 100, 50],
    [100, 100, 45, 141, 141],
  ])('a %i × %i image turned %i° needs a %i × %i canvas', (width, height, rotation, boxWidth, boxHeight) => {
    expect(rotatedSize(width, height, rotation)).toEqual({ width: boxWidth, height: boxHeight });
  });

  it('yields nothing without a drawing surface', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    expect(await cropImage(PNG_URL, { x: 0, y: 0, width: 1, height: 1 })).toBeNull();
  });
});

/** Renders the hook and reports what it yields after each change. */
function renderHook(reference: string | null) {
  const container = document.createElement('div');
  const root = createRoot(container);
  function Probe({ value }: { value: string | null }) {
    return <span>{useLocalImage(value) ?? ''}</span>;
  }
  const render = (value: string | null) => act(async () => root.render(<Probe value={value} />));
  return {
    ready: render(reference),
    render,
    text: () => container.textContent,
    unmount: () => act(() => root.unmount()),
  };
}

describe('LocalImage', () => {
  it.each([
    [null, undefined, null],
    [null, 'placeholder.png', 'placeholder.png'],
    ['https://example.org/a.png', 'placeholder.png', 'https://example.org/a.png'],
    ['data:image/png;base64,AA', undefined, 'data:image/png;base64,AA'],
  ])('reference %s with fallback %s shows %s', async (src, fallback, shown) => {
    const container = document.createElement('div');
    const root = createRoot(container);
    await act(async () => root.render(<LocalImage src={src} alt="Portada" fallback={fallback} />));
    expect(container.querySelector('img')?.getAttribute('src') ?? null).toBe(shown);
    act(() => root.unmount());
  });
});

describe.skipIf(!harnessAvailable)('image store (host harness)', () => {
  let harness: HostHarness;
  beforeAll(() => {
    harness = startHarness();
    harness.install();
  });
  afterAll(() => harness.close());

  it.each([
    ['saveCharacterImage', () => saveCharacterImage(3, 'temp_1', PNG_URL), 'novels/3/characters', /^temp_1_\d+\.png$/],
    ['saveLocationImage', () => saveLocationImage(3, '12', PNG_URL), 'novels/3/locations', /^12_\d+\.png$/],
    ['saveItemImage', () => saveItemImage('uncategorized', '5', PNG_URL), 'novels/uncategorized/items', /^5_\d+\.png$/],
    ['saveFactionImage', () => saveFactionImage('global', 'fac_2', PNG_URL), 'novels/global/factions', /^fac_2_\d+\.png$/],
    ['saveNovelCover', () => saveNovelCover(7, PNG_URL), 'novels/7', /^cover_\d+\.png$/],
    ['saveUserAvatar', () => saveUserAvatar(PNG_URL), 'user', /^avatar_\d+\.png$/],
  ])('%s writes the exact bytes to its folder and returns the absolute path', async (_name, save, folder, fileName) => {
    const saved = await save();

    expect(path.dirname(saved)).toBe(path.join(harness.documents, 'Quillmere', folder));
    expect(path.basename(saved)).toMatch(fileName);
    expect(new Uint8Array(readFileSync(saved))).toEqual(PNG_BYTES);
  });

  it('writes input without an image prefix as a .jpg', async () => {
    const saved = await saveUserAvatar(Buffer.from('raw').toString('base64'));
    expect(saved).toMatch(/avatar_\d+\.jpg$/);
    expect(readFileSync(saved, 'utf8')).toBe('raw');
  });

  it.each([
    ['a folder key that climbs out', () => saveCharacterImage('..', 'x', PNG_URL), 'Failed to save image to disk:'],
    ['a name with a path', () => saveItemImage(1, '../../x', PNG_URL), 'Failed to save item image:'],
    ['a body that is not base64', () => saveNovelCover(1, 'data:image/png;base64,*not*'), 'Failed to save novel cover:'],
  ])('refuses %s and logs why', async (_case, save, message) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(save()).rejects.toThrow();
    expect(log).toHaveBeenCalledWith(message, expect.anything());
    const written = readdirSync(harness.home, { recursive: true }).map(String);
    expect(written.filter((name) => /(^|\/)x_\d+/.test(name))).toEqual([]);
  });

  describe('reading a stored reference', () => {
    const tail = ['Quillmere', 'novels', '3', 'characters', 'portrait_1.png'];
    beforeAll(() => {
      const file = path.join(harness.documents, ...tail);
      mkdirSync(path.dirname(file), { recursive: true });
      writeFileSync(file, PNG_BYTES);
    });

    const gone = ['Quillmere', 'user', 'gone.png'];
    // Case, stored reference, found, path tried again below Documents, failure logged.
    it.each([
      ['its own path', () => path.join(harness.documents, ...tail), true, null, false],
      ['a path under another user', () => `/home/other/Documents/${tail.join('/')}`, true, tail, false],
      ['a Windows path', () => `C:\\Users\\other\\Documents\\${tail.join('\\')}`, true, tail, false],
      ['a user folder named after the product', () => `/home/Quillmere/Documents/${tail.join('/')}`, true, tail, false],
      ['a missing file in the product folder', () => `/home/other/Documents/${gone.join('/')}`, false, gone, true],
      ['a missing file elsewhere', () => '/home/other/pictures/gone.png', false, null, false],
      ['a tail that climbs out', () => '/home/other/Quillmere/../Documents/x.png', false, null, false],
    ])('%s', async (_case, reference, found, retried, failed) => {
      const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
      const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
      const stored = reference();

      expect(await readImageFile(stored)).toEqual(found ? PNG_BYTES : null);
      expect(warn.mock.calls).toEqual(
        retried ? [['Attempting to recover image path:', path.join(harness.documents, ...retried)]] : [],
      );
      expect(error.mock.calls).toEqual(failed ? [['Failed to recover local image:', stored]] : []);
    });

    it('gives the hook an object address that is released when the reference changes', async () => {
      const blobs = new Map<string, Blob>();
      const revoked: string[] = [];
      URL.createObjectURL = (blob: Blob) => {
        const url = `blob:quillmere/${blobs.size + 1}`;
        blobs.set(url, blob);
        return url;
      };
      URL.revokeObjectURL = (url: string) => void revoked.push(url);
      const file = path.join(harness.documents, ...tail);

      // The file arrives from the host later; wait for it inside act so the update is applied.
      const settle = (count: number) => act(() => vi.waitFor(() => expect(blobs.size).toBe(count)));
      const hook = renderHook(file);
      await hook.ready;
      await settle(1);
      expect(hook.text()).toBe('blob:quillmere/1');
      const blob = blobs.get('blob:quillmere/1');
      expect(blob?.type).toBe('image/png');
      expect(new Uint8Array(await blob!.arrayBuffer())).toEqual(PNG_BYTES);

      const before = harness.calls.length;
      await hook.render('https://example.org/cover.jpg');
      expect(hook.text()).toBe('https://example.org/cover.jpg');
      expect(harness.calls).toHaveLength(before);
      expect(revoked).toEqual(['blob:quillmere/1']);

      await hook.render(file);
      await settle(2);
      expect(hook.text()).toBe('blob:quillmere/2');
      await hook.unmount();
      expect(revoked).toEqual(['blob:quillmere/1', 'blob:quillmere/2']);
    });
  });
});
