import { useEffect, useState, type ReactNode } from 'react';
import { useNotifications } from '../services/NotificationProvider';
import { lookUpVersion, openExternalPage } from '../services/hostInfo';
import { Header } from './Header';
import { Sidebar } from './Sidebar';
import { useNarrowWindow } from './narrowWindow';
import './layout.css';

const RELEASE_NOTES_URL = 'https://github.com';

/**
 * The frame around every screen: sidebar, header and content. Each screen
 * renders its own layout, so the layout (and the sidebar's collapsed state)
 * is built anew on every change of screen.
 */
export function PageLayout({ children }: { children: ReactNode }) {
  // In a narrow window the sidebar starts as icons, and opened it lies over
  // the screen instead of taking its width; crossing the limit resets it.
  const narrow = useNarrowWindow();
  const [collapsed, setCollapsed] = useState(narrow);
  const [followedWidth, setFollowedWidth] = useState(narrow);
  if (followedWidth !== narrow) {
    setFollowedWidth(narrow);
    setCollapsed(narrow);
  }
  useOpeningNotifications();
  return (
    <div className={`page ${collapsed ? 'sidebar-collapsed' : ''} ${narrow ? 'is-narrow' : ''}`}>
      <Sidebar collapsed={collapsed} onToggle={() => setCollapsed((value) => !value)} />
      {narrow && !collapsed ? <div className="sidebar-shade" aria-hidden onClick={() => setCollapsed(true)} /> : null}
      <div className="page-main">
        <Header />
        <main className="page-content">{children}</main>
      </div>
    </div>
  );
}

/** When a screen opens on an empty notification list, it is filled with the opening entries. */
function useOpeningNotifications(): void {
  const { notifications, addNotification } = useNotifications();
  // Only the list as it was when the screen opened decides; later changes do not.
  const [startedEmpty] = useState(notifications.length === 0);

  useEffect(() => {
    if (!startedEmpty) return;
    let active = true;
    lookUpVersion().then(
      (version) => {
        if (!active) return;
        addNotification(
          'Nueva Versión Disponible',
          `La versión ${version}-stable ya está lista para descargar con mejoras en el mapa de relaciones.`,
          'info',
          { label: 'Ver Novedades', run: () => openExternalPage(RELEASE_NOTES_URL) },
        );
        addNotification(
          'Sincronización Activa',
          'Tus fichas de personaje y el mapa de relaciones ahora están vinculados en tiempo real.',
          'success',
        );
      },
      () => {
        if (!active) return;
        addNotification(
          'Modo Desarrollo',
          'Estás ejecutando la versión web/browser. Algunas funciones nativas están desactivadas.',
          'warning',
        );
      },
    );
    return () => {
      active = false;
    };
  }, [startedEmpty, addNotification]);
}
