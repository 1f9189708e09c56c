import { Plus, Search } from 'lucide-react';
import { useModals } from '../services/ModalProvider';
import { NotificationBell } from './NotificationBell';

export function Header() {
  const { openCreateNovelModal } = useModals();
  return (
    <header className="header">
      <label className="search glass">
        <Search size={16} aria-hidden />
        {/* The search has no function yet: nothing reads what is typed. */}
        <input type="search" placeholder="Buscar en tus historias..." aria-label="Buscar" />
      </label>
      <div className="header-actions">
        <NotificationBell />
        <button type="button" className="button button-primary" onClick={() => openCreateNovelModal()}>
          <Plus size={16} aria-hidden /> Nuevo Proyecto
        </button>
      </div>
    </header>
  );
}
