import { BookPlus, ChevronDown, ImagePlus, Library, Tag, Trash2 } from 'lucide-react';
import { useEffect, useState, type ChangeEvent } from 'react';
import { DialogFrame, DialogHeading } from '../ui/dialogs/DialogFrame';
import { useLocalImage } from '../images/useLocalImage';
import { canSaveNovelForm, formFromNovel, novelInputFromForm, type NovelForm, type NovelFormSource } from './novelForm';
import { NOVEL_CATEGORIES, loadKnownSagas, toggleCategory, type NovelInput } from './novels';
import './manuscript.css';

interface NovelDialogProps {
  /** The novel to edit; without it the dialog creates a new one. */
  novel?: NovelFormSource;
  /** Stores the novel; the dialog stays open with the form if this fails. */
  onSave(input: NovelInput): Promise<void>;
  onClose(): void;
}

function readAsDataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

function CoverPreview({ image }: { image: string }) {
  const url = useLocalImage(image);
  return url ? <img src={url} alt="Vista previa de la portada" /> : null;
}

/** The one form for creating a novel and for editing one. */
export function NovelDialog({ novel, onSave, onClose }: NovelDialogProps) {
  const editing = novel !== undefined;
  const [form, setForm] = useState<NovelForm>(() => formFromNovel(novel));
  const [knownSagas, setKnownSagas] = useState<string[]>([]);
  const [sagaListOpen, setSagaListOpen] = useState(false);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    let active = true;
    loadKnownSagas().then(
      (sagas) => active && setKnownSagas(sagas),
      (error: unknown) => console.error('Error loading sagas:', error),
    );
    return () => {
      active = false;
    };
  }, []);

  const change = (changes: Partial<NovelForm>) => setForm((current) => ({ ...current, ...changes }));

  const chooseCover = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (!file) return;
    try {
      change({ image: await readAsDataUrl(file) });
    } catch (error) {
      console.error('Error reading cover file:', error);
    }
  };

  const save = async () => {
    // A second Enter while the first save runs would create the novel twice.
    if (saving || !canSaveNovelForm(form)) return;
    setSaving(true);
    try {
      await onSave(novelInputFromForm(form));
      setForm(formFromNovel(undefined));
      onClose();
    } catch {
      setSaving(false);
    }
  };

  return (
    <DialogFrame onClose={onClose} className="dialog-wide" testId="novel-dialog">
      {(titleId) => (
        <form
          className="novel-form"
          onSubmit={(event) => {
            event.preventDefault();
            void save();
          }}
        >
          <DialogHeading
            icon={<BookPlus size={22} aria-hidden />}
            iconTone="tone-brand"
            titleId={titleId}
            title={editing ? 'Editar Novela' : 'Crear Nueva Novela'}
          />

          <label className="field-group">
            <span className="field-label">Título de la Obra</span>
            <input
              className="field"
              name="title"
              required
              autoFocus
              value={form.title}
              placeholder="Ej: El Despertar de la Magia"
              onChange={(event) => change({ title: event.target.value })}
            />
          </label>

          <div className="cover-row">
            <div className="cover-slot">
              {form.image ? (
                <CoverPreview image={form.image} />
              ) : (
                <span className="cover-slot-empty">
                  <ImagePlus size={26} aria-hidden />
                  Portada
                </span>
              )}
              {/* Laid over the slot, so a click anywhere on it opens the picker. */}
              <input
                className="cover-file"
                type="file"
                name="cover"
                accept="image/*"
                aria-label="Portada"
                onChange={(event) => void chooseCover(event)}
              />
            </div>
            <div className="cover-fields">
              <label className="field-group">
                <span className="field-label">URL de Portada</span>
                <input
                  className="field"
                  name="image"
                  value={form.image.startsWith('data:') ? '' : form.image}
                  placeholder="https://images.unsplash.com/photo-1512820790803-83ca734da794"
                  onChange={(event) => change({ image: event.target.value })}
                />
              </label>
              <p className="hint">Tip: Usa imágenes de Unsplash o sube un archivo local.</p>
              {form.image ? (
                <button type="button" className="button button-ghost button-small" onClick={() => change({ image: '' })}>
                  <Trash2 size={14} aria-hidden /> Quitar portada
                </button>
              ) : null}
            </div>
          </div>

          <label className="field-group">
            <span className="field-label">Sinopsis / Descripción</span>
            <textarea
              className="field"
              name="description"
              rows={4}
              value={form.description}
              placeholder="Escribe un breve resumen de tu historia..."
              onChange={(event) => change({ description: event.target.value })}
            />
          </label>

          <fieldset className="field-group">
            <legend className="field-label">
              <Library size={14} aria-hidden /> Categorías
            </legend>
            <div className="chip-row">
              {NOVEL_CATEGORIES.map((category) => (
                <button
                  key={category}
                  type="button"
                  className={`chip ${form.categories.includes(category) ? 'is-active' : ''}`}
                  aria-pressed={form.categories.includes(category)}
                  onClick={() => change({ categories: toggleCategory(form.categories, category) })}
                >
                  {category}
                </button>
              ))}
            </div>
          </fieldset>

          <div className="field-group">
            <label className="switch-row">
              <span className="field-label">
                <Library size={14} aria-hidden /> ¿Es parte de una saga?
              </span>
              <input
                type="checkbox"
                role="switch"
                className="switch"
                name="isSaga"
                checked={form.isSaga}
                onChange={(event) => change({ isSaga: event.target.checked })}
              />
            </label>
            {form.isSaga ? (
              <div className="saga-picker">
                <div className="saga-input">
                  <input
                    className="field"
                    name="sagaName"
                    value={form.sagaName}
                    placeholder="Nombre de la saga..."
                    autoComplete="off"
                    onFocus={() => setSagaListOpen(true)}
                    onBlur={() => setSagaListOpen(false)}
                    onChange={(event) => change({ sagaName: event.target.value })}
                  />
                  <button
                    type="button"
                    className="icon-button"
                    aria-label="Sagas existentes"
                    onMouseDown={(event) => event.preventDefault()}
                    onClick={() => setSagaListOpen((open) => !open)}
                  >
                    <ChevronDown size={16} />
                  </button>
                </div>
                {sagaListOpen && knownSagas.length > 0 ? (
                  <ul className="saga-list" role="listbox">
                    {knownSagas.map((saga) => (
                      <li key={saga} role="option" aria-selected={saga === form.sagaName}>
                        <button
                          type="button"
                          // Chosen on press, before the field's blur closes the list.
                          onMouseDown={(event) => {
                            event.preventDefault();
                            change({ sagaName: saga });
                            setSagaListOpen(false);
                          }}
                        >
                          {saga}
                        </button>
                      </li>
                    ))}
                  </ul>
                ) : null}
                <p className="hint">Escribe una nueva o selecciona de la lista si ya existe.</p>
              </div>
            ) : null}
          </div>

          <label className="field-group">
            <span className="field-label">
              <Tag size={14} aria-hidden /> Tags (separados por coma)
            </span>
            <input
              className="field"
              name="tags"
              value={form.tags}
              placeholder="Futurista, Cyberpunk, Acción..."
              onChange={(event) => change({ tags: event.target.value })}
            />
          </label>

          <div className="dialog-actions">
            <button type="button" className="button button-ghost" onClick={onClose}>
              Cancelar
            </button>
            <button type="submit" className="button button-primary" disabled={saving || !canSaveNovelForm(form)}>
              {editing ? 'Guardar Cambios' : 'Crear Proyecto Literario'}
            </button>
          </div>
        </form>
      )}
    </DialogFrame>
  );
}
