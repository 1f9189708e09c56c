import { Hammer } from 'lucide-react';
import type { ReactNode } from 'react';
import { PageLayout } from './layout/PageLayout';
import { ThemePicker } from './ThemePicker';

function Placeholder({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <PageLayout>
      <section className="placeholder glass">
        <Hammer size={28} aria-hidden className="placeholder-icon" />
        <h1 className="screen-title">{title}</h1>
        <p className="muted">Esta sección todavía está en construcción.</p>
        {children}
      </section>
    </PageLayout>
  );
}

export const NovelOverviewPlaceholder = () => <Placeholder title="Vista de la novela" />;
export const WorldbuildingPlaceholder = () => <Placeholder title="Worldbuilding" />;

/** Until the settings screen exists, the theme can already be chosen here. */
export const SettingsPlaceholder = () => (
  <Placeholder title="Ajustes">
    <h2 className="section-title">Tema</h2>
    <ThemePicker />
  </Placeholder>
);
