import { useEffect, useState } from 'react';
import { AlertTriangle } from 'lucide-react';
import { useNavigate } from 'react-router';
import { flushAllSavers } from '../manuscript/saving/saver';
import type { AutoBackupNotice } from '../store/autoBackup';
import { hasHost } from '../store/bridge';
import { DialogFrame, DialogHeading } from '../ui/dialogs/DialogFrame';
import { useNotifications } from '../ui/services/NotificationProvider';

type CloseChoice = 'close' | 'stay';

/** What the screen shows while the window closes. */
type Closing = null | { state: 'writing' } | { state: 'failed'; notice: AutoBackupNotice; choose(choice: CloseChoice): void };

/**
 * Runs the automatic backups for the life of the page and reports a failure
 * in the notification centre. Their code loads only after start-up. While the
 * window closes, the screen says that a backup is being written; when that
 * backup fails, the writer sees why and chooses to close anyway or to stay.
 */
export function AutoBackups() {
  const { addNotification } = useNotifications();
  const navigate = useNavigate();
  const [closing, setClosing] = useState<Closing>(null);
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
          setClosing({ state: 'writing' });
          return flushAllSavers();
        },
        closeFailed: (notice) =>
          new Promise<CloseChoice>((resolve) => {
            setClosing({
              state: 'failed',
              notice,
              choose: (choice) => {
                if (choice === 'stay') setClosing(null);
                resolve(choice);
              },
            });
          }),
      });
    });
    return () => {
      active = false;
      stop?.();
    };
  }, [addNotification, navigate]);
  if (closing === null) return null;
  if (closing.state === 'writing') {
    return (
      <div className="dialog-backdrop" role="status" data-testid="closing-backup">
        <div className="dialog-panel">Guardando una copia de seguridad antes de cerrar…</div>
      </div>
    );
  }
  const stay = () => {
    closing.choose('stay');
    void navigate('/settings?tab=system');
  };
  return (
    <DialogFrame onClose={stay} className="dialog-small tone-warning" testId="closing-backup-failed">
      {(titleId) => (
        <>
          <DialogHeading icon={<AlertTriangle size={22} aria-hidden />} titleId={titleId} title={closing.notice.title} />
          <p className="dialog-message">{closing.notice.message}</p>
          <div className="dialog-actions">
            <button type="button" className="button button-ghost" onClick={stay}>
              Ver copias
            </button>
            <button type="button" className="button button-tone" onClick={() => closing.choose('close')} autoFocus>
              Cerrar sin copia
            </button>
          </div>
        </>
      )}
    </DialogFrame>
  );
}
