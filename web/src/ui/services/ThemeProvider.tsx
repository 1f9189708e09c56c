import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { getDb } from '../../store/db';
import { APP_THEMES, applyTheme, getThemeById, type AppTheme } from '../themes';

interface ThemeService {
  currentTheme: AppTheme;
  setTheme(id: string): void;
}

const ThemeContext = createContext<ThemeService | null>(null);

/** Applies the stored theme; without the host nothing is stored and the style sheet's base colours stay. */
async function loadStoredTheme(): Promise<AppTheme | null> {
  const db = await getDb();
  if (!db) return null;
  const [row] = await db.select<{ theme: string | null }>('SELECT theme FROM settings WHERE id = 1');
  return row?.theme ? getThemeById(row.theme) : null;
}

/** Stores the id as given (not the resolved theme), so an unknown id survives for a later version that knows it. */
async function storeTheme(id: string): Promise<void> {
  const db = await getDb();
  await db?.execute('UPDATE settings SET theme = $1 WHERE id = 1', [id]);
}

export function ThemeProvider({ children }: { children: ReactNode }) {
  const [currentTheme, setCurrentTheme] = useState<AppTheme>(APP_THEMES[0] as AppTheme);

  useEffect(() => {
    let active = true;
    loadStoredTheme().then(
      (stored) => {
        if (!active || !stored) return;
        applyTheme(stored);
        setCurrentTheme(stored);
      },
      (error: unknown) => console.error('Error loading theme settings:', error),
    );
    return () => {
      active = false;
    };
  }, []);

  const setTheme = useCallback((id: string) => {
    const chosen = getThemeById(id);
    applyTheme(chosen);
    setCurrentTheme(chosen);
    storeTheme(id).catch((error: unknown) => console.error('Error saving theme settings:', error));
  }, []);

  const service = useMemo(() => ({ currentTheme, setTheme }), [currentTheme, setTheme]);
  return <ThemeContext.Provider value={service}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeService {
  const service = useContext(ThemeContext);
  if (!service) throw new Error('useTheme must be used within a ThemeProvider');
  return service;
}
