import { AlertTriangle, Bell, CheckCircle2, Info, X, XCircle, type LucideIcon } from 'lucide-react';
import { useCallback, useRef, useState } from 'react';
import { useOutsideClick } from '../useOutsideClick';
import { useNotifications, type AppNotification, type NotificationType } from '../services/NotificationProvider';

const TYPE_ICONS: Record<NotificationType, LucideIcon> = {
  info: Info,
  warning: AlertTriangle,
  success: CheckCircle2,
  error: XCircle,
};

/** The dot's colour: the most serious kind among the unread entries. */
export function bellDotType(notifications: readonly AppNotification[]): NotificationType | null {
  const unread = notifications.filter((entry) => !entry.read);
  if (unread.length === 0) return null;
  if (unread.some((entry) => entry.type === 'error')) return 'error';
  if (unread.some((entry) => entry.type === 'warning')) return 'warning';
  return 'info';
}

function formatTime(date: Date): string {
  return date.toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit' });
}

function NotificationEntry({ entry }: { entry: AppNotification }) {
  const { markAsRead, removeNotification } = useNotifications();
  const Icon = TYPE_ICONS[entry.type];
  return (
    <li
      className={`notification notification-${entry.type} ${entry.read ? 'is-read' : ''}`}
      onClick={() => markAsRead(entry.id)}
    >
      <span className="notification-icon">
        <Icon size={18} aria-hidden />
      </span>
      <div className="notification-body">
        <div className="notification-head">
          <strong>{entry.title}</strong>
          <time dateTime={entry.timestamp.toISOString()}>{formatTime(entry.timestamp)}</time>
        </div>
        <p className="notification-message">{entry.message}</p>
        {entry.action ? (
          <button
            type="button"
            className="link-button"
            onClick={(event) => {
              // Running the action does not count as reading the entry.
              event.stopPropagation();
              entry.action?.run();
            }}
          >
            {entry.action.label} →
          </button>
        ) : null}
      </div>
      <button
        type="button"
        className="icon-button notification-remove"
        aria-label="Quitar notificación"
        onClick={(event) => {
          event.stopPropagation();
          removeNotification(entry.id);
        }}
      >
        <X size={14} />
      </button>
    </li>
  );
}

export function NotificationBell() {
  const { notifications, unreadCount, markAllAsRead, clearAll } = useNotifications();
  const [open, setOpen] = useState(false);
  const area = useRef<HTMLDivElement>(null);
  const dot = bellDotType(notifications);

  const closeMenu = useCallback(() => setOpen(false), []);
  useOutsideClick(area, open, closeMenu);

  return (
    <div className="bell-area" ref={area}>
      <button
        type="button"
        className="icon-button bell"
        aria-label="Notificaciones"
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
      >
        <Bell size={20} />
        {unreadCount > 0 && dot ? <span className={`bell-dot bell-dot-${dot}`} data-testid="bell-dot" /> : null}
      </button>
      {open ? (
        <div className="notification-panel glass" role="dialog" aria-label="Notificaciones">
          <div className="notification-panel-head">
            <div>
              <h2>Notificaciones</h2>
              <p>Quillmere Center</p>
            </div>
            <div className="notification-panel-actions">
              {unreadCount > 0 ? (
                <button type="button" className="link-button" onClick={markAllAsRead}>
                  Marcar todo como leído
                </button>
              ) : null}
              <button type="button" className="link-button" onClick={clearAll}>
                Limpiar todo
              </button>
            </div>
          </div>
          {notifications.length === 0 ? (
            <div className="notification-empty">
              <Bell size={28} aria-hidden />
              <strong>No hay novedades</strong>
              <p>Te avisaremos cuando suceda algo importante.</p>
            </div>
          ) : (
            <ul className="notification-list">
              {notifications.map((entry) => (
                <NotificationEntry key={entry.id} entry={entry} />
              ))}
            </ul>
          )}
        </div>
      ) : null}
    </div>
  );
}
