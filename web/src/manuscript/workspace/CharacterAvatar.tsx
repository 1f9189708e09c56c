import { UserRound } from 'lucide-react';
import { useLocalImage } from '../../images/useLocalImage';

/** A character's picture through the image store, or a generic person. */
export function CharacterAvatar({ image, name, size = 40 }: { image?: string | null; name: string; size?: number }) {
  const url = useLocalImage(image ?? null);
  return (
    <span className="character-avatar" style={{ width: size, height: size }}>
      {url ? <img src={url} alt={name} /> : <UserRound size={size * 0.55} aria-hidden />}
    </span>
  );
}
