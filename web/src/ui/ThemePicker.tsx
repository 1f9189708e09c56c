import { Check } from 'lucide-react';
import { APP_THEMES } from './themes';
import { useTheme } from './services/ThemeProvider';

/** Lists the themes in their order; choosing one applies and stores it. */
export function ThemePicker() {
  const { currentTheme, setTheme } = useTheme();
  return (
    <div className="theme-picker" role="radiogroup" aria-label="Tema">
      {APP_THEMES.map((theme) => {
        const chosen = theme.id === currentTheme.id;
        return (
          <button
            key={theme.id}
            type="button"
            role="radio"
            aria-checked={chosen}
            data-theme-id={theme.id}
            className={`theme-option ${chosen ? 'is-active' : ''}`}
            style={{ background: theme.colors.surface, borderColor: chosen ? theme.colors.brand : undefined }}
            onClick={() => setTheme(theme.id)}
          >
            <span className="theme-swatch" style={{ background: theme.colors.brand }}>
              {chosen ? <Check size={14} aria-hidden /> : null}
            </span>
            <span style={{ color: theme.colors.text }}>{theme.name}</span>
          </button>
        );
      })}
    </div>
  );
}
