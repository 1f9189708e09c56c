import { BookOpen, Globe2, LayoutDashboard, Settings, Users, type LucideIcon } from 'lucide-react';

export interface NavItem {
  label: string;
  path: string;
  Icon: LucideIcon;
}

export const NAV_ITEMS: readonly NavItem[] = [
  { label: 'Dashboard', path: '/', Icon: LayoutDashboard },
  { label: 'Mis Novelas', path: '/novelas', Icon: BookOpen },
  { label: 'Personajes', path: '/personajes', Icon: Users },
  { label: 'Worldbuilding', path: '/worldbuilding', Icon: Globe2 },
  { label: 'Ajustes', path: '/settings', Icon: Settings },
];

/** Paths that have a screen of their own; anything else shows the dashboard. */
export const SCREEN_PATHS = ['/', '/novelas', '/novelas/editor', '/novela', '/personajes', '/worldbuilding', '/settings'] as const;

/**
 * The screen path a location shows. Unknown paths (among them "/index.html",
 * where the window starts) show the dashboard, so they count as "/".
 */
export function screenPathOf(pathname: string): string {
  const trimmed = pathname.length > 1 ? pathname.replace(/\/+$/, '') : pathname;
  return (SCREEN_PATHS as readonly string[]).includes(trimmed) ? trimmed : '/';
}

/**
 * The dashboard is active only on itself; other items also on the paths below
 * them ("/novelas/editor" keeps "Mis Novelas" active; "/novela" is not below "/novelas").
 */
export function isNavItemActive(itemPath: string, pathname: string): boolean {
  const current = screenPathOf(pathname);
  if (current === itemPath) return true;
  return itemPath !== '/' && current.startsWith(`${itemPath}/`);
}
