import type { GalleryEntry, Profile } from '../types';

/** The gallery of a profile; a stored value that is not a list counts as none. */
export const galleryOf = (profile: Profile): GalleryEntry[] => (Array.isArray(profile.gallery) ? profile.gallery : []);

export function newGalleryEntry(url: string, now = Date.now()): GalleryEntry {
  return { id: `gal_${now}`, url, title: 'Nueva Variación', description: '' };
}
