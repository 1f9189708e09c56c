// The colour themes of the app. All are dark; a theme is applied by setting
// the six document-wide style variables that every style sheet refers to.

export interface ThemeColors {
  brand: string;
  background: string;
  surface: string;
  text: string;
  glassBorder: string;
  selection: string;
}

export interface AppTheme {
  id: string;
  name: string;
  colors: ThemeColors;
}

/** Glass border and selection are the brand colour at 15 % and 30 % opacity. */
function theme(id: string, name: string, brand: string, rgb: string, background: string, surface: string, text: string): AppTheme {
  return {
    id,
    name,
    colors: {
      brand,
      background,
      surface,
      text,
      glassBorder: `rgba(${rgb}, 0.15)`,
      selection: `rgba(${rgb}, 0.3)`,
    },
  };
}

export const APP_THEMES: readonly AppTheme[] = [
  theme('vorn-azure', 'Vorn Azure', '#2196F3', '33, 150, 243', '#0f1115', '#1a1d23', '#F2F4F8'),
  theme('midnight-nebula', 'Midnight Nebula', '#a855f7', '168, 85, 247', '#0d0b14', '#161221', '#f5f3ff'),
  theme('cyber-bloom', 'Cyber Bloom', '#ec4899', '236, 72, 153', '#130910', '#1f111b', '#fdf2f8'),
  theme('jade-sanctuary', 'Jade Sanctuary', '#10b981', '16, 185, 129', '#08100d', '#0e1a15', '#ecfdf5'),
  theme('crimson-vanguard', 'Crimson Vanguard', '#ef4444', '239, 68, 68', '#100a0a', '#1a1212', '#fef2f2'),
  theme('solar-flare', 'Solar Flare', '#f59e0b', '245, 158, 11', '#0f0d0a', '#1a1611', '#fffbeb'),
  theme('iron-slate', 'Iron Slate', '#94a3b8', '148, 163, 184', '#0f1115', '#1e293b', '#f8fafc'),
];

const DEFAULT_THEME = APP_THEMES[0] as AppTheme;

/** The theme with that id; any other value (the stored default "dark", empty, unknown) gives the first theme. */
export function getThemeById(id: string | null | undefined): AppTheme {
  return APP_THEMES.find((candidate) => candidate.id === id) ?? DEFAULT_THEME;
}

export const THEME_VARIABLES: Readonly<Record<keyof ThemeColors, string>> = {
  brand: '--brand',
  background: '--background',
  surface: '--surface-low',
  text: '--text-primary',
  glassBorder: '--glass-border',
  selection: '--selection',
};

export function applyTheme(theme: AppTheme, root: HTMLElement = document.documentElement): void {
  for (const [key, variable] of Object.entries(THEME_VARIABLES) as Array<[keyof ThemeColors, string]>) {
    root.style.setProperty(variable, theme.colors[key]);
  }
}
