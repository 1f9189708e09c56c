import { AlertTriangle, CheckCircle2, X } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';

export type BannerType = 'success' | 'error';

export interface BannerMessage {
  type: BannerType;
  text: string;
}

const BANNER_MS = 5000;

/** The screen's one result message: a new one replaces the old, each goes after 5 s. */
export function useResultBanner(): [BannerMessage | null, (type: BannerType, text: string) => void, () => void] {
  const [message, setMessage] = useState<BannerMessage | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const close = useCallback(() => {
    clearTimeout(timer.current);
    setMessage(null);
  }, []);
  const show = useCallback((type: BannerType, text: string) => {
    clearTimeout(timer.current);
    setMessage({ type, text });
    timer.current = setTimeout(() => setMessage(null), BANNER_MS);
  }, []);
  useEffect(() => () => clearTimeout(timer.current), []);
  return [message, show, close];
}

export function ResultBanner({ message, onClose }: { message: BannerMessage | null; onClose(): void }) {
  if (!message) return null;
  const Icon = message.type === 'success' ? CheckCircle2 : AlertTriangle;
  return (
    <div className={`settings-banner is-${message.type}`} role={message.type === 'error' ? 'alert' : 'status'} data-testid="settings-banner">
      <Icon size={20} aria-hidden />
      <span>{message.text}</span>
      <button type="button" className="icon-button" aria-label="Cerrar mensaje" onClick={onClose}>
        <X size={16} />
      </button>
    </div>
  );
}
