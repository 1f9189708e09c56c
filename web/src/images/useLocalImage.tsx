import { useEffect, useState, type ImgHTMLAttributes } from 'react';
import { imageMediaType, isDirectImageReference, readImageFile } from './images';

interface LoadedFile {
  reference: string;
  url: string | null;
}

/**
 * An address an image element can show for a stored image reference, or null.
 * Files are read through the host into object URLs, which are released when
 * the reference changes or the component goes away.
 */
export function useLocalImage(reference: string | null | undefined): string | null {
  const [loaded, setLoaded] = useState<LoadedFile | null>(null);
  const needsFile = Boolean(reference) && !isDirectImageReference(reference ?? '');

  useEffect(() => {
    if (!reference || !needsFile) return;
    let active = true;
    let url: string | null = null;
    readImageFile(reference).then((bytes) => {
      // A late answer for a reference no longer shown is dropped.
      if (!active) return;
      url = bytes ? URL.createObjectURL(new Blob([bytes], { type: imageMediaType(reference) })) : null;
      setLoaded({ reference, url });
    });
    return () => {
      active = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [reference, needsFile]);

  if (!reference) return null;
  if (!needsFile) return reference;
  return loaded?.reference === reference ? loaded.url : null;
}

type LocalImageProps = Omit<ImgHTMLAttributes<HTMLImageElement>, 'src' | 'alt'> & {
  src: string | null | undefined;
  alt: string;
  fallback?: string;
};

/** An image element for a stored reference; renders nothing when there is nothing to show. */
export function LocalImage({ src, alt, fallback, ...rest }: LocalImageProps) {
  const url = useLocalImage(src) ?? fallback;
  return url ? <img src={url} alt={alt} {...rest} /> : null;
}
