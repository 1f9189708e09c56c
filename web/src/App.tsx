import { Suspense, useEffect } from 'react';
import { BrowserRouter, Route, Routes } from 'react-router';
import { lazyScreen } from './lazyScreen';
import { CreateNovelDialog } from './manuscript/CreateNovelDialog';
import { DashboardScreen } from './manuscript/DashboardScreen';
import { AutoBackups } from './settings/AutoBackups';
import { KeyboardGuard } from './ui/KeyboardGuard';
import { StartupGate } from './ui/StartupFailure';
import { ModalProvider } from './ui/services/ModalProvider';
import { NotificationProvider } from './ui/services/NotificationProvider';
import { ThemeProvider } from './ui/services/ThemeProvider';

// The first screen is in the start-up script; every other screen is a chunk
// of its own, loaded from the bundle when it first opens. A new screen goes
// here the same way, and a heavy library is imported only by the screen or
// action that uses it (`await import('jspdf')` inside the action).
const LibraryScreen = lazyScreen(() => import('./manuscript/LibraryScreen').then((m) => m.LibraryScreen));
const WorkspaceScreen = lazyScreen(() => import('./manuscript/workspace/WorkspaceScreen').then((m) => m.WorkspaceScreen));
const CharactersScreen = lazyScreen(() => import('./characters/CharactersScreen').then((m) => m.CharactersScreen));
const NovelOverviewScreen = lazyScreen(() => import('./manuscript/overview/NovelOverviewScreen').then((m) => m.NovelOverviewScreen));
const SettingsScreen = lazyScreen(() => import('./settings/SettingsScreen').then((m) => m.SettingsScreen));
const WorldbuildingScreen = lazyScreen(() => import('./world/hub/WorldbuildingScreen').then((m) => m.WorldbuildingScreen));

/** Every lazily loaded screen, for callers that need them all at once (tests). */
export const LAZY_SCREENS = [LibraryScreen, WorkspaceScreen, CharactersScreen, WorldbuildingScreen, SettingsScreen, NovelOverviewScreen];

export function AppRoutes() {
  return (
    <Suspense fallback={<ScreenLoading />}>
      <Routes>
        <Route path="/" element={<DashboardScreen />} />
        <Route path="/novelas" element={<LibraryScreen />} />
        <Route path="/novelas/editor" element={<WorkspaceScreen />} />
        <Route path="/novela" element={<NovelOverviewScreen />} />
        <Route path="/personajes" element={<CharactersScreen />} />
        <Route path="/worldbuilding" element={<WorldbuildingScreen />} />
        <Route path="/settings" element={<SettingsScreen />} />
        {/* Unknown paths (the window starts on "/index.html") show the dashboard in place. */}
        <Route path="*" element={<DashboardScreen />} />
      </Routes>
    </Suspense>
  );
}

/** Shown for the moment a screen's chunk takes to load. */
function ScreenLoading() {
  return <div className="screen-loading" aria-busy="true" />;
}

/** The services every screen relies on, outermost first, around the routed screen. */
export function AppServices({ children }: { children: React.ReactNode }) {
  return (
    <ThemeProvider>
      <NotificationProvider>
        <ModalProvider createNovelDialog={CreateNovelDialog}>
          <KeyboardGuard />
          <div className="app-background" aria-hidden />
          {children}
        </ModalProvider>
      </NotificationProvider>
    </ThemeProvider>
  );
}

/** After start-up, once the first screen is up. */
const EDITOR_PRELOAD_DELAY_MS = 1500;

export function App() {
  // Most starts lead to a chapter: the editor's chunk, the largest, is loaded
  // in the background once the first screen is shown, so opening a chapter
  // waits for nothing and start-up does not wait for the editor.
  useEffect(() => {
    const timer = setTimeout(() => void WorkspaceScreen.preload().catch(() => undefined), EDITOR_PRELOAD_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);
  return (
    <BrowserRouter>
      <AppServices>
        <StartupGate>
          <AutoBackups />
          <AppRoutes />
        </StartupGate>
      </AppServices>
    </BrowserRouter>
  );
}
