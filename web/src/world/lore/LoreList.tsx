import { Plus, Trash2 } from 'lucide-react';
import { Fragment, useMemo, useState, type ReactNode } from 'react';
import { LocalImage } from '../../images/useLocalImage';
import type { EntityKind } from '../sheet/entityStore';
import { useIncremental } from '../sheet/Incremental';
import { text, type EntityRow, type Id, type StoredRow } from '../sheet/records';
import { PageHead, SearchBox, useModulePage, type ModulePageInputs, type ModuleTexts } from '../sheet/useModulePage';

export interface SheetHandlers {
  record: EntityRow;
  tab: string;
  onTab(tab: string): void;
  onClose(): void;
  onSave(row: EntityRow): void;
}

export interface LoreListProps {
  inputs: ModulePageInputs;
  kind: EntityKind;
  texts: ModuleTexts;
  testId: string;
  title: string;
  subtitle: string;
  createLabel: string;
  newRecord(novelId: Id): EntityRow;
  searchPlaceholder: string;
  matches(row: StoredRow, search: string): boolean;
  /** The counter's label beside the search box, when the page has one. */
  counter?: string;
  /** The counters beside the search box, when the page shows more than the count. */
  counters?(rows: readonly StoredRow[]): ReactNode;
  empty: string;
  firstTab: string;
  cardTestId: string;
  /** The card's top-left chips and its picture when it has none. */
  chips(row: StoredRow, rows: readonly StoredRow[]): ReactNode;
  placeholder(row: StoredRow): ReactNode;
  /** The card's lines above its title, when it has any. */
  overTitle?(row: StoredRow): ReactNode;
  /** The card's lines below its title. */
  card(row: StoredRow, rows: readonly StoredRow[]): ReactNode;
  corner?(row: StoredRow): ReactNode;
  sheet(handlers: SheetHandlers, rows: readonly StoredRow[]): ReactNode;
  /** What the page shows over its list besides the sheet (another editor). */
  after?(rows: readonly StoredRow[]): ReactNode;
}

/** The chip most cards show top left: the row's type. */
export const typeChip = (value: unknown): ReactNode => <span className="badge">{text(value)}</span>;

/** A list page of cards with a search box and a counter, opening its sheet. */
export function LoreList(props: LoreListProps) {
  const { rows, save, confirmDelete } = useModulePage(props.kind, 'name', props.inputs, props.texts);
  const [search, setSearch] = useState('');
  const [open, setOpen] = useState<{ key: number; record: EntityRow } | null>(null);
  const [tab, setTab] = useState(props.firstTab);
  const matching = useMemo(() => rows.filter((row) => props.matches(row, search)), [rows, search, props.matches]);
  const { shown, more } = useIncremental(matching);
  const show = (record: EntityRow) => setOpen({ key: Date.now(), record });

  return (
    <div className="wb-page" data-testid={props.testId}>
      <PageHead
        onBack={props.inputs.onBack}
        title={props.title}
        subtitle={props.subtitle}
        createLabel={props.createLabel}
        createIcon={<Plus size={18} aria-hidden />}
        onCreate={() => show(props.newRecord(props.inputs.novelId))}
      />
      <div className="toolbar glass">
        <SearchBox placeholder={props.searchPlaceholder} value={search} onChange={setSearch} />
        {props.counters ? (
          <div className="wb-counters">{props.counters(rows)}</div>
        ) : props.counter ? (
          <div className="wb-counters">
            <span className="wb-counter">
              {props.counter} <strong>{rows.length}</strong>
            </span>
          </div>
        ) : null}
      </div>
      {matching.length === 0 ? <p className="cs-empty">{props.empty}</p> : null}
      <div className="wb-card-grid">
        {shown.map((row) => (
          <div key={String(row.id)} className="wb-card glass" role="button" tabIndex={0} data-testid={props.cardTestId} onClick={() => show(row)} onKeyDown={(key) => key.key === 'Enter' && show(row)}>
            <div className="wb-card-image">
              {text(row.image) ? <LocalImage src={text(row.image)} alt="" /> : props.placeholder(row)}
              <span className="wb-card-corner is-left">{props.chips(row, rows)}</span>
              {props.corner ? <span className="wb-card-corner is-right">{props.corner(row)}</span> : null}
            </div>
            {props.overTitle?.(row)}
            <h3 className="card-title">{text(row.name)}</h3>
            {props.card(row, rows)}
            <button
              type="button"
              className="icon-button wb-bin"
              aria-label={`Eliminar ${text(row.name)}`}
              onClick={(click) => {
                click.stopPropagation();
                confirmDelete(row);
              }}
            >
              <Trash2 size={15} />
            </button>
          </div>
        ))}
      </div>
      {more}
      {open ? (
        <Fragment key={open.key}>
          {props.sheet({
            record: open.record,
            tab,
            onTab: setTab,
            onClose: () => setOpen(null),
            onSave: (row) =>
              void save(row).then((stored) => {
                if (stored) setOpen(null);
              }),
          }, rows)}
        </Fragment>
      ) : null}
      {props.after?.(rows)}
    </div>
  );
}

