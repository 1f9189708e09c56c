import { BrowserRouter, Route, Routes } from 'react-router';
import { CharactersScreen } from './characters/CharactersScreen';
import { CreateNovelDialog } from './manuscript/CreateNovelDialog';
import { DashboardScreen } from './manuscript/DashboardScreen';
import { LibraryScreen } from './manuscript/LibraryScreen';
import { WorkspaceScreen } from './manuscript/workspace/WorkspaceScreen';
import { KeyboardGuard } from './ui/KeyboardGuard';
import { StartupGate } from './ui/StartupFailure';
import {
  NovelOverviewPlaceholder,
  SettingsPlaceholder,
} from './ui/PlaceholderScreen';
import { ModalProvider } from './ui/services/ModalProvider';
import { NotificationProvider } from './ui/services/NotificationProvider';
import { ThemeProvider } from './ui/services/ThemeProvider';
import { WorldbuildingScreen } from './world/hub/WorldbuildingScreen';

export function AppRoutes() {
  return (
    <Routes>
      <Route path="/" element={<DashboardScreen />} />
      <Route path="/novelas" element={<LibraryScreen />} />
      <Route path="/novelas/editor" element={<WorkspaceScreen />} />
      <Route path="/novela" element={<NovelOverviewPlaceholder />} />
      <Route path="/personajes" element={<CharactersScreen />} />
      <Route path="/worldbuilding" element={<WorldbuildingScreen />} />
      <Route path="/settings" element={<SettingsPlaceholder />} />
      {/* Unknown paths (the window starts on "/index.html") show the dashboard in place. */}
      <Route path="*" element={<DashboardScreen />} />
    </Routes>
  );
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

export function App() {
  return (
    <BrowserRouter>
      <AppServices>
        <StartupGate>
          <AppRoutes />
        </StartupGate>
      </AppServices>
    </BrowserRouter>
  );
}
