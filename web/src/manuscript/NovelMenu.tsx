import { Archive, ArchiveRestore, Download, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { ActionMenu, type ActionMenuEntry } from '../ui/ActionMenu';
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

/** The "⋮" menu of a novel card or row. */
export function NovelMenu({ novel, open, onOpenChange, onToggleArchived, onDelete, onExport }: NovelMenuProps) {
  const archived = isArchived(novel);
  const entries: ActionMenuEntry[] = [
    ...(onExport ? [{ icon: Download, label: 'Exportar', run: onExport }] : []),
    { icon: archived ? ArchiveRestore : Archive, label: archived ? 'Desarchivar' : 'Archivar', run: onToggleArchived },
    { icon: Trash2, label: 'Eliminar', danger: true, run: onDelete },
  ];
  return (
    <ActionMenu
      label={`Opciones de ${novel.title}`}
      entries={entries}
      open={open}
      onOpenChange={onOpenChange}
      buttonClassName="icon-button menu-button"
    />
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
