import { useState, type ReactNode } from 'react';
import { useModals } from '../../ui/services/ModalProvider';
import type { SheetTab } from '../sheet/EntitySheet';
import { ImagePicker } from '../sheet/ImagePicker';
import { ProjectAssignment } from '../sheet/ProjectAssignment';
import { findById, idList, linkedNovelIds, pathValue, sameId, text, withCurrent, type EntityRow, type Id, type Metadata, type NamedRow, type NovelRow } from '../sheet/records';
import { withPath } from '../locations/locations';
import type { SheetHandlers } from './LoreList';

export interface SheetPicture {
  /** The file's base name for the row's id (undefined before the first save). */
  baseName(id: Id | undefined): string;
  /** The image store's writer for this kind. */
  store(folder: string | number, name: string, dataUrl: string): Promise<string>;
  /** The folder of a row without a home novel. */
  fallbackFolder: string;
  cropTitle: string;
  aspect: number;
  placeholder: ReactNode;
  className: string;
  testId: string;
}

interface LoreSheetOptions {
  record: EntityRow;
  allNovels: readonly NovelRow[];
  metaFrom(value: unknown): Metadata;
  parseLog: string;
  nameless: string;
  /** The stored picture; a sheet that lays out its own image leaves it out. */
  picture?: SheetPicture;
  /** The row and metadata as stored, when the sheet derives values on save. */
  beforeSave?(row: EntityRow, meta: Metadata): { row: EntityRow; meta: Metadata };
  onSave(row: EntityRow): void;
}

/**
 * The working copy and the common controls of a module sheet: text fields on
 * metadata paths, id checklists, the picture, the project box and the notes,
 * stored as the row's `metadata` and `secondary_novels` text on save.
 */
export function useLoreSheet(sheet: LoreSheetOptions) {
  const { showToast } = useModals();
  const [row, setRow] = useState<EntityRow>(() => ({ ...sheet.record }));
  const [{ meta, linked }, setState] = useState(() => {
    let meta = sheet.metaFrom({});
    try {
      meta = sheet.metaFrom(sheet.record.metadata);
    } catch (error) {
      console.error(sheet.parseLog, error);
    }
    return { meta, linked: linkedNovelIds(sheet.record.secondary_novels) as Id[] };
  });
  const get = (path: string): unknown => pathValue(meta, path);
  const set = (path: string, value: unknown) => setState((state) => ({ ...state, meta: withPath(state.meta, path, value) }));

  const save = () => {
    if (!text(row.name).trim()) {
      showToast(sheet.nameless, 'error');
      return;
    }
    const stored = sheet.beforeSave ? sheet.beforeSave(row, meta) : { row, meta };
    sheet.onSave({ ...stored.row, metadata: JSON.stringify(stored.meta), secondary_novels: JSON.stringify(linked) });
  };

  /** A select of `options` on a metadata path, keeping a stored value that is not among them. */
  const choice = (label: string, path: string, options: readonly string[]) => (
    <label className="cs-field">
      <span className="field-label">{label}</span>
      <select className="field" value={text(get(path))} onChange={(event) => set(path, event.target.value)}>
        {withCurrent(options, text(get(path))).map((option) => (
          <option key={option}>{option}</option>
        ))}
      </select>
    </label>
  );
  const field = (label: string, path: string, placeholder = '') => (
    <label className="cs-field">
      <span className="field-label">{label}</span>
      <input className="field" placeholder={placeholder} value={text(get(path))} onChange={(event) => set(path, event.target.value)} />
    </label>
  );
  const textArea = (label: string, path: string, placeholder: string, rows = 4) => (
    <label className="cs-field">
      <span className="field-label">{label}</span>
      <textarea className="field cs-textarea" rows={rows} placeholder={placeholder} value={text(get(path))} onChange={(event) => set(path, event.target.value)} />
    </label>
  );
  const description = (label: string, placeholder: string) => (
    <label className="cs-field">
      <span className="field-label">{label}</span>
      <textarea className="field cs-textarea" rows={5} placeholder={placeholder} value={text(row.description)} onChange={(event) => setRow({ ...row, description: event.target.value })} />
    </label>
  );
  /** One checkbox per entity, adding or removing its id in the list at `path`. */
  const checklist = (path: string, list: readonly NamedRow[], empty: string, testId: string) => {
    const chosen = idList(get(path));
    return (
      <div className="wb-tiles" data-testid={testId}>
        {list.length === 0 ? <p className="muted small">{empty}</p> : null}
        {list.map((entry) => {
          const on = chosen.some((id) => sameId(id, entry.id));
          return (
            <label key={String(entry.id)} className={`wb-tile glass ${on ? 'is-on' : ''}`}>
              <input type="checkbox" checked={on} onChange={() => set(path, on ? chosen.filter((id) => !sameId(id, entry.id)) : [...chosen, entry.id])} />
              {text(entry.name)}
            </label>
          );
        })}
      </div>
    );
  };

  const { picture } = sheet;
  const storeImage = async (dataUrl: string) => {
    if (!picture) return;
    const path = await picture.store(row.novel_id ?? picture.fallbackFolder, picture.baseName(row.id), dataUrl);
    setRow((current) => ({ ...current, image: path }));
  };
  const image = picture ? (
    <ImagePicker image={text(row.image)} placeholder={picture.placeholder} cropTitle={picture.cropTitle} aspect={picture.aspect} className={picture.className} testId={picture.testId} onCropped={storeImage} />
  ) : null;
  const projects = (assignmentText: string, title?: string) => (
    <ProjectAssignment
      title={title}
      text={assignmentText}
      allNovels={sheet.allNovels}
      home={row.novel_id ?? null}
      linked={linked}
      onChange={(links) => {
        setRow((current) => ({ ...current, novel_id: links.novel_id }));
        setState((state) => ({ ...state, linked: links.secondary_novels }));
      }}
    />
  );
  /** The notes tab; its text is kept in the metadata so it is not lost on closing. */
  const notes = (title: string, placeholder: string) => (
    <section className="cs-panel glass">
      <h3 className="cs-panel-title">{title}</h3>
      <textarea className="field cs-textarea" rows={12} aria-label={title.trim()} placeholder={placeholder} value={text(meta.notes)} onChange={(event) => set('notes', event.target.value)} />
    </section>
  );
  /** A select of `options` on a column of the row, as the header shows the row's type. */
  const typeSelect = (label: string, options: readonly string[], column = 'type') => (
    <select className="field" aria-label={label} value={text(row[column])} onChange={(event) => setRow({ ...row, [column]: event.target.value })}>
      {withCurrent(options, text(row[column])).map((type) => (
        <option key={type}>{type}</option>
      ))}
    </select>
  );
  /**
   * The sheet frame's props that follow the working copy and the page: the
   * picture, the name, the tabs (the first when the page asks for one the
   * sheet has not got) and the save.
   */
  const frame = (page: Pick<SheetHandlers, 'tab' | 'onTab' | 'onClose'>, tabs: readonly SheetTab[]) => ({
    image: text(row.image),
    tabs,
    tab: tabs.some((entry) => entry.id === page.tab) ? page.tab : (tabs[0]?.id ?? page.tab),
    onTab: page.onTab,
    onClose: page.onClose,
    name: text(row.name),
    onName: (name: string) => setRow((current) => ({ ...current, name })),
    onSave: save,
  });
  /** The sidebar's project line: the prefix and the home novel's title in upper case, or the fallback. */
  const project = (prefix: string, fallback: string) => {
    const novel = findById(sheet.allNovels, row.novel_id);
    return `${prefix}${novel ? novel.title.toUpperCase() : fallback}`;
  };

  return { row, setRow, meta, linked, get, set, save, choice, field, textArea, description, checklist, image, projects, notes, project, typeSelect, frame };
}
