import { Check } from 'lucide-react';
import { useTheme } from '../ui/services/ThemeProvider';
import { APP_THEMES } from '../ui/themes';

/** One tile per theme; a click applies and stores the theme at once, without the save button. */
export function VisualTab() {
  const { currentTheme, setTheme } = useTheme();
  return (
    <section className="settings-card glass">
      <h3 className="card-title">Tema del Sistema</h3>
      <div className="theme-tiles" role="radiogroup" aria-label="Tema del Sistema">
        {APP_THEMES.map((theme) => {
          const chosen = theme.id === currentTheme.id;
          return (
            <button
              key={theme.id}
              type="button"
              role="radio"
              aria-checked={chosen}
              aria-label={theme.name}
              data-theme-id={theme.id}
              className={`theme-tile ${chosen ? 'is-active' : ''}`}
              style={{ background: theme.colors.background, color: theme.colors.text, borderColor: chosen ? theme.colors.brand : undefined }}
              onClick={() => setTheme(theme.id)}
            >
              <span className="theme-tile-head">
                <span className="theme-tile-name">{theme.name}</span>
                {chosen ? <Check size={16} aria-hidden style={{ color: theme.colors.brand }} /> : null}
              </span>
              <span className="theme-tile-label">Personalizado</span>
              <span className="theme-tile-dots">
                <span style={{ background: theme.colors.brand }} />
                <span style={{ background: theme.colors.surface }} />
              </span>
              <span className="theme-tile-bar" style={{ background: theme.colors.surface }}>
                <span style={{ background: theme.colors.brand }} />
              </span>
            </button>
          );
        })}
      </div>
    </section>
  );
}
