import { MoreVertical, type LucideIcon } from 'lucide-react';
import { useCallback, useRef } from 'react';
import { useOutsideClick } from './useOutsideClick';

export interface ActionMenuEntry {
  icon: LucideIcon;
  label: string;
  /** A second, fainter line under the label. */
  detail?: string;
  danger?: boolean;
  run(): void;
}

interface ActionMenuProps {
  /** The "⋮" button's accessible name. */
  label: string;
  entries: readonly ActionMenuEntry[];
  open: boolean;
  onOpenChange(open: boolean): void;
  buttonClassName?: string;
  areaClassName?: string;
  listClassName?: string;
  buttonIconSize?: number;
  entryIconSize?: number;
}

/**
 * A "⋮" button with a menu of actions. The owner keeps the open state, so a
 * screen can allow one open menu at a time. Choosing an entry closes the menu
 * first; clicks inside never reach the card or row around it.
 */
export function ActionMenu({
  label,
  entries,
  open,
  onOpenChange,
  buttonClassName = 'icon-button',
  areaClassName = '',
  listClassName = '',
  buttonIconSize = 18,
  entryIconSize = 15,
}: ActionMenuProps) {
  const area = useRef<HTMLDivElement>(null);
  const closeMenu = useCallback(() => onOpenChange(false), [onOpenChange]);
  useOutsideClick(area, open, closeMenu);

  return (
    <div className={`menu-area ${areaClassName}`.trim()} ref={area} onClick={(event) => event.stopPropagation()}>
      <button
        type="button"
        className={buttonClassName}
        aria-label={label}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => onOpenChange(!open)}
      >
        <MoreVertical size={buttonIconSize} />
      </button>
      {open ? (
        <div className={`menu glass ${listClassName}`.trim()} role="menu">
          {entries.map(({ icon: Icon, label: entryLabel, detail, danger, run }) => (
            <button
              key={entryLabel}
              type="button"
              role="menuitem"
              className={danger ? 'menu-danger' : undefined}
              onClick={() => {
                onOpenChange(false);
                run();
              }}
            >
              <Icon size={entryIconSize} aria-hidden />
              {detail === undefined ? (
                entryLabel
              ) : (
                <span className="menu-entry">
                  <span>{entryLabel}</span>
                  <span className="menu-entry-detail">{detail}</span>
                </span>
              )}
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}
