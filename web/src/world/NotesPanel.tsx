import { Check, Lightbulb, Pencil, Plus, StickyNote, Trash2, X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { formatStoredDate } from '../manuscript/dates';
import { Saver } from '../manuscript/saving/saver';
import { SaveFailureNotice } from '../manuscript/saving/SaveStatus';
import { useSaveState } from '../manuscript/saving/useSaveState';
import type { Id } from '../store/mockStorage';
import {
  NOTE_COLORS,
  canSaveNote,
  createNote,
  deleteNote,
  loadNotes,
  updateNote,
  type NoteColor,
  type NoteDraft,
  type QuickNote,
} from './notes';
import './notes.css';

const COLOR_NAMES: Record<NoteColor, string> = {
  yellow: 'Amarillo',
  blue: 'Azul',
  green: 'Verde',
  purple: 'Morado',
  red: 'Rojo',
};

const EMPTY_DRAFT: NoteDraft = { title: '', content: '', color: 'yellow' };

interface NoteFormProps {
  initial: NoteDraft;
  /** Stores the note and closes the form; rejects when it was not stored. */
  onSave(draft: NoteDraft): Promise<void>;
  onCancel(): void;
}

/**
 * The note being written. Its save goes through a saver: a note that could
 * not be stored stays in the form, with the reason, and is tried again; if
 * the form goes away meanwhile, the tries go on.
 */
function NoteForm({ initial, onSave, onCancel }: NoteFormProps) {
  const [draft, setDraft] = useState(initial);
  const titleInput = useRef<HTMLInputElement>(null);
  useEffect(() => titleInput.current?.focus(), []);
  const onSaveRef = useRef(onSave);
  useEffect(() => {
    onSaveRef.current = onSave;
  }, [onSave]);
  const [saver] = useState(() => new Saver<NoteDraft>({ write: (note) => onSaveRef.current(note) }));
  const saveState = useSaveState(saver);
  useEffect(() => () => void saver.flush(), [saver]);

  const save = () => {
    if (canSaveNote(draft)) saver.change(draft);
  };
  const cancel = () => {
    saver.discard();
    onCancel();
  };

  return (
    <div className={`note-card note-form note-${draft.color}`} data-testid="note-form">
      <input
        ref={titleInput}
        className="note-title-input"
        value={draft.title}
        placeholder="Título de la nota..."
        aria-label="Título de la nota"
        onChange={(event) => setDraft({ ...draft, title: event.target.value })}
      />
      <SaveFailureNotice error={saveState.error} what="Tu nota" />
      <textarea
        className="note-content-input"
        value={draft.content}
        rows={5}
        placeholder="Escribe tu idea aquí..."
        aria-label="Contenido de la nota"
        onChange={(event) => setDraft({ ...draft, content: event.target.value })}
      />
      <div className="note-form-foot">
        <div className="note-colors" role="radiogroup" aria-label="Color">
          {NOTE_COLORS.map((color) => (
            <button
              key={color}
              type="button"
              role="radio"
              aria-checked={draft.color === color}
              aria-label={COLOR_NAMES[color]}
              className={`note-dot note-dot-${color} ${draft.color === color ? 'is-active' : ''}`}
              onClick={() => setDraft({ ...draft, color })}
            />
          ))}
        </div>
        <div className="note-form-actions">
          <button type="button" className="icon-button" aria-label="Cancelar" onClick={cancel}>
            <X size={16} />
          </button>
          <button
            type="button"
            className="icon-button note-save"
            aria-label="Guardar nota"
            disabled={saveState.phase === 'writing'}
            onClick={save}
          >
            <Check size={16} />
          </button>
        </div>
      </div>
    </div>
  );
}

function NoteCard({ note, onEdit, onDelete }: { note: QuickNote; onEdit(): void; onDelete(): void }) {
  return (
    <article className={`note-card note-${note.color}`} data-testid="note-card">
      <div className="note-card-head">
        <StickyNote size={16} className="note-icon" aria-hidden />
        <h3 className="note-title">{note.title}</h3>
        <div className="note-actions">
          <button type="button" className="icon-button" aria-label="Editar nota" onClick={onEdit}>
            <Pencil size={14} />
          </button>
          <button type="button" className="icon-button" aria-label="Eliminar nota" onClick={onDelete}>
            <Trash2 size={14} />
          </button>
        </div>
      </div>
      <p className="note-content">{note.content}</p>
      <span className="note-date">{formatStoredDate(note.updated_at)}</span>
    </article>
  );
}

/** The workspace's "Notas" tab: loose ideas of the novel as coloured cards. */
export function NotesPanel({ novelId, novelTitle }: { novelId: Id; novelTitle: string }) {
  const [notes, setNotes] = useState<QuickNote[]>([]);
  const [creating, setCreating] = useState(false);
  const [editingId, setEditingId] = useState<Id | null>(null);

  const reload = () => loadNotes(novelId).then(setNotes, (error: unknown) => console.error('Error loading notes:', error));

  useEffect(() => {
    let active = true;
    loadNotes(novelId).then(
      (loaded) => active && setNotes(loaded),
      (error: unknown) => console.error('Error loading notes:', error),
    );
    return () => {
      active = false;
    };
  }, [novelId]);

  const create = async (draft: NoteDraft) => {
    // A new note goes on top as it is; the list is not sorted again.
    const note = await createNote(novelId, draft);
    setNotes((current) => [note, ...current]);
    setCreating(false);
  };

  const edit = async (id: Id, draft: NoteDraft) => {
    await updateNote(id, draft);
    setEditingId(null);
    await reload();
  };

  const remove = async (id: Id) => {
    if (!window.confirm('¿Estás seguro de eliminar esta nota?')) return;
    try {
      await deleteNote(id);
      setNotes((current) => current.filter((note) => note.id !== id));
    } catch (error) {
      console.error('Error deleting note:', error);
    }
  };

  return (
    <section className="notes-panel" data-testid="notes-panel">
      <div className="section-head">
        <div>
          <h2 className="section-title">Notas Rápidas</h2>
          <p className="muted">Ideas sueltas, recordatorios y apuntes para {novelTitle}.</p>
        </div>
        <button type="button" className="button button-primary" onClick={() => setCreating(true)}>
          <Plus size={16} aria-hidden /> Nueva Nota
        </button>
      </div>
      <div className="notes-grid">
        {creating ? <NoteForm initial={EMPTY_DRAFT} onSave={create} onCancel={() => setCreating(false)} /> : null}
        {notes.map((note) =>
          note.id === editingId ? (
            <NoteForm
              key={note.id}
              initial={{ title: note.title, content: note.content, color: note.color }}
              onSave={(draft) => edit(note.id, draft)}
              onCancel={() => setEditingId(null)}
            />
          ) : (
            <NoteCard key={note.id} note={note} onEdit={() => setEditingId(note.id)} onDelete={() => remove(note.id)} />
          ),
        )}
        {notes.length === 0 && !creating ? (
          <button type="button" className="new-tile notes-empty" onClick={() => setCreating(true)}>
            <Lightbulb size={28} aria-hidden />
            <strong>Tus pensamientos, organizados</strong>
            <span className="muted">Crear primera nota</span>
          </button>
        ) : null}
      </div>
    </section>
  );
}
