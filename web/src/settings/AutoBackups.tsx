import { useEffect } from 'react';
import { useNavigate } from 'react-router';
import { hasHost } from '../store/bridge';
import { useNotifications } from '../ui/services/NotificationProvider';

/**
 * Runs the automatic backups for the life of the page and reports a failure
 * in the notification centre. Their code loads only after start-up.
 */
export function AutoBackups() {
  const { addNotification } = useNotifications();
  const navigate = useNavigate();
  useEffect(() => {
    if (!hasHost()) return;
    let stop: (() => void) | null = null;
    let active = true;
    void import('../store/autoBackup').then(({ scheduleAutoBackups }) => {
      if (!active) return;
      stop = scheduleAutoBackups(({ title, message }) =>
        addNotification(title, message, 'error', { label: 'Ver copias', run: () => void navigate('/settings?tab=system') }),
      );
    });
    return () => {
      active = false;
      stop?.();
    };
  }, [addNotification, navigate]);
  return null;
}
