import { useState } from 'react';
import { useLocalImage } from '../images/useLocalImage';
import placeholderCover from './assets/cover-placeholder.svg';

/**
 * A novel's cover from its stored reference, or the bundled placeholder when
 * there is none or it cannot be shown (missing file, broken address). The
 * placeholder ships with the app so a cover never depends on the network.
 */
export function NovelCover({ image, title, className }: { image: string | null | undefined; title: string; className?: string }) {
  const url = useLocalImage(image);
  const [failedUrl, setFailedUrl] = useState<string | null>(null);
  const shown = url && url !== failedUrl ? url : placeholderCover;
  return (
    <img
      className={className}
      src={shown}
      alt={`Portada de ${title}`}
      loading="lazy"
      onError={() => {
        if (shown !== placeholderCover) setFailedUrl(shown);
      }}
    />
  );
}
