import { Archive, ArchiveRestore, Download, MoreVertical, Trash2 } from 'lucide-react';
import { useCallback, useRef, useState } from 'react';
import { useOutsideClick } from '../ui/useOutsideClick';
import { isArchived, type NovelSummary } from './novelActions';

interface NovelMenuProps {
  novel: NovelSummary;
  open: boolean;
  onOpenChange(open: boolean): void;
  onToggleArchived(): void;
  onDelete(): void;
  /** Offered only where the screen has an export. */
  onExport?: () => void;
}

/** The "⋮" menu of a novel card or row. Clicks inside never reach the card. */
export function NovelMenu({ novel, open, onOpenChange, onToggleArchived, onDelete, onExport }: NovelMenuProps) {
  const area = useRef<HTMLDivElement>(null);

  const closeMenu = useCallback(() => onOpenChange(false), [onOpenChange]);
  useOutsideClick(area, open, closeMenu);

  const choose = (action: () => void) => () => {
    onOpenChange(false);
    action();
  };

  return (
    <div className="menu-area" ref={area} onClick={(event) => event.stopPropagation()}>
      <button
        type="button"
        className="icon-button menu-button"
        aria-label={`Opciones de ${novel.title}`}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => onOpenChange(!open)}
      >
        <MoreVertical size={18} />
      </button>
      {open ? (
        <div className="menu glass" role="menu">
          {onExport ? (
            <button type="button" role="menuitem" onClick={choose(onExport)}>
              <Download size={15} aria-hidden /> Exportar
            </button>
          ) : null}
          <button type="button" role="menuitem" onClick={choose(onToggleArchived)}>
            {isArchived(novel) ? <ArchiveRestore size={15} aria-hidden /> : <Archive size={15} aria-hidden />}
            {isArchived(novel) ? 'Desarchivar' : 'Archivar'}
          </button>
          <button type="button" role="menuitem" className="menu-danger" onClick={choose(onDelete)}>
            <Trash2 size={15} aria-hidden /> Eliminar
          </button>
        </div>
      ) : null}
    </div>
  );
}

/** One open menu per screen: opening another closes the first. */
export function useOpenMenu() {
  const [openId, setOpenId] = useState<string | null>(null);
  const menuProps = (id: string | number) => ({
    open: openId === String(id),
    onOpenChange: (open: boolean) => setOpenId(open ? String(id) : null),
  });
  return menuProps;
}
