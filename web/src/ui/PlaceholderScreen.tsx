import { Hammer } from 'lucide-react';
import { PageLayout } from './layout/PageLayout';

function Placeholder({ title }: { title: string }) {
  return (
    <PageLayout>
      <section className="placeholder glass">
        <Hammer size={28} aria-hidden className="placeholder-icon" />
        <h1 className="screen-title">{title}</h1>
        <p className="muted">Esta sección todavía está en construcción.</p>
      </section>
    </PageLayout>
  );
}

export const WorldbuildingPlaceholder = () => <Placeholder title="Worldbuilding" />;
