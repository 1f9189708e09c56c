import { Plus } from 'lucide-react';
import { SearchBox } from '../../search/SearchBox';
import { useModals } from '../services/ModalProvider';
import { NotificationBell } from './NotificationBell';

export function Header() {
  const { openCreateNovelModal } = useModals();
  return (
    <header className="header">
      <SearchBox />
      <div className="header-actions">
        <NotificationBell />
        <button type="button" className="button button-primary" onClick={() => openCreateNovelModal()}>
          <Plus size={16} aria-hidden /> Nuevo Proyecto
        </button>
      </div>
    </header>
  );
}
