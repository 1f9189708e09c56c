import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { flushAllSavers } from '../manuscript/saving/saver';
import { hasHost } from '../store/bridge';
import { useNotifications } from '../ui/services/NotificationProvider';

/**
 * Runs the automatic backups for the life of the page and reports a failure
 * in the notification centre. Their code loads only after start-up. While the
 * window closes, the screen says that a backup is being written.
 */
export function AutoBackups() {
  const { addNotification } = useNotifications();
  const navigate = useNavigate();
  const [closing, setClosing] = useState(false);
  useEffect(() => {
    if (!hasHost()) return;
    let stop: (() => void) | null = null;
    let active = true;
    void import('../store/autoBackup').then(({ scheduleAutoBackups }) => {
      if (!active) return;
      stop = scheduleAutoBackups({
        report: ({ title, message }) =>
          addNotification(title, message, 'error', {
            label: 'Ver copias',
            run: () => void navigate('/settings?tab=system'),
          }),
        beforeClose: () => {
          setClosing(true);
          return flushAllSavers();
        },
      });
    });
    return () => {
      active = false;
      stop?.();
    };
  }, [addNotification, navigate]);
  if (!closing) return null;
  return (
    <div className="dialog-backdrop" role="status" data-testid="closing-backup">
      <div className="dialog-panel">Guardando una copia de seguridad antes de cerrar…</div>
    </div>
  );
}
