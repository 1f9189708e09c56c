import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';

export type NotificationType = 'info' | 'warning' | 'success' | 'error';

export interface NotificationAction {
  label: string;
  run(): void;
}

export interface AppNotification {
  id: string;
  title: string;
  message: string;
  type: NotificationType;
  timestamp: Date;
  read: boolean;
  action?: NotificationAction;
}

interface NotificationCentre {
  notifications: readonly AppNotification[];
  unreadCount: number;
  addNotification(title: string, message: string, type: NotificationType, action?: NotificationAction): void;
  markAsRead(id: string): void;
  markAllAsRead(): void;
  removeNotification(id: string): void;
  clearAll(): void;
}

const NotificationContext = createContext<NotificationCentre | null>(null);

function notificationId(): string {
  return Math.random().toString(36).slice(2, 11);
}

/** Notifications live in memory only: newest first, lost on reload. */
export function NotificationProvider({ children }: { children: ReactNode }) {
  const [notifications, setNotifications] = useState<readonly AppNotification[]>([]);

  const addNotification = useCallback(
    (title: string, message: string, type: NotificationType, action?: NotificationAction) => {
      const entry: AppNotification = { id: notificationId(), title, message, type, timestamp: new Date(), read: false };
      if (action) entry.action = action;
      setNotifications((list) => [entry, ...list]);
    },
    [],
  );
  const markAsRead = useCallback((id: string) => {
    setNotifications((list) => list.map((entry) => (entry.id === id ? { ...entry, read: true } : entry)));
  }, []);
  const markAllAsRead = useCallback(() => {
    setNotifications((list) => list.map((entry) => ({ ...entry, read: true })));
  }, []);
  const removeNotification = useCallback((id: string) => {
    setNotifications((list) => list.filter((entry) => entry.id !== id));
  }, []);
  const clearAll = useCallback(() => setNotifications([]), []);

  const centre = useMemo<NotificationCentre>(
    () => ({
      notifications,
      unreadCount: notifications.filter((entry) => !entry.read).length,
      addNotification,
      markAsRead,
      markAllAsRead,
      removeNotification,
      clearAll,
    }),
    [notifications, addNotification, markAsRead, markAllAsRead, removeNotification, clearAll],
  );
  return <NotificationContext.Provider value={centre}>{children}</NotificationContext.Provider>;
}

export function useNotifications(): NotificationCentre {
  const centre = useContext(NotificationContext);
  if (!centre) throw new Error('useNotifications must be used within a NotificationProvider');
  return centre;
}
