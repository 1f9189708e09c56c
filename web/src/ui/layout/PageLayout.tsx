import { useEffect, useState, type ReactNode } from 'react';
import { useNotifications } from '../services/NotificationProvider';
import { lookUpVersion, openExternalPage } from '../services/hostInfo';
import { Header } from './Header';
import { Sidebar } from './Sidebar';

const RELEASE_NOTES_URL = 'https://github.com';

/**
 * The frame around every screen: sidebar, header and content. Each screen
 * renders its own layout, so the layout (and the sidebar's collapsed state)
 * is built anew on every change of screen.
 */
export function PageLayout({ children }: { children: ReactNode }) {
  const [collapsed, setCollapsed] = useState(false);
  useOpeningNotifications();
  return (
    <div className={`page ${collapsed ? 'sidebar-collapsed' : ''}`}>
      <Sidebar collapsed={collapsed} onToggle={() => setCollapsed((value) => !value)} />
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
