import type { Editor } from '@tiptap/core';
import {
  AlignCenter,
  AlignJustify,
  AlignLeft,
  AlignRight,
  BookPlus,
  Bold,
  Focus,
  Heading1,
  Heading2,
  Heading3,
  History,
  Italic,
  NotebookPen,
  Strikethrough,
  Underline,
  Users,
  type LucideIcon,
} from 'lucide-react';
import { useEffect, useMemo, useSyncExternalStore, type ReactNode } from 'react';
import { IdleFollower } from './idleTask';
import { ELLIPSIS, EM_DASH, insertLatinQuotes, insertTypography, selectedText } from './typography';

export type EditorPanel = 'notebook' | 'history' | 'cast';
type Alignment = 'left' | 'center' | 'right' | 'justify';

interface ToolProps {
  title: string;
  active?: boolean;
  onClick(): void;
  children: ReactNode;
}

/** A tool bar button; the tooltip is also its accessible name. */
function Tool({ title, active = false, onClick, children }: ToolProps) {
  return (
    <button
      type="button"
      className={`tool ${active ? 'is-active' : ''}`}
      title={title}
      aria-label={title}
      aria-pressed={active}
      // Keeps the selection in the manuscript while the button is pressed.
      onMouseDown={(event) => event.preventDefault()}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

const MARKS: ReadonlyArray<{ name: 'bold' | 'italic' | 'underline' | 'strike'; title: string; icon: LucideIcon }> = [
  { name: 'bold', title: 'Negrita', icon: Bold },
  { name: 'italic', title: 'Cursiva', icon: Italic },
  { name: 'underline', title: 'Subrayado', icon: Underline },
  { name: 'strike', title: 'Tachado', icon: Strikethrough },
];

const ALIGNMENTS: ReadonlyArray<{ value: Alignment; title: string; icon: LucideIcon }> = [
  { value: 'left', title: 'Alinear a la izquierda', icon: AlignLeft },
  { value: 'center', title: 'Centrar', icon: AlignCenter },
  { value: 'right', title: 'Alinear a la derecha', icon: AlignRight },
  { value: 'justify', title: 'Justificar', icon: AlignJustify },
];

const HEADINGS: ReadonlyArray<{ level: 1 | 2 | 3; title: string; icon: LucideIcon }> = [
  { level: 1, title: 'Título 1', icon: Heading1 },
  { level: 2, title: 'Título 2', icon: Heading2 },
  { level: 3, title: 'Título 3', icon: Heading3 },
];

const PANELS: ReadonlyArray<{ panel: EditorPanel; title: string; icon: LucideIcon }> = [
  { panel: 'notebook', title: 'Cuaderno de Ruta (Outline & Notas)', icon: NotebookPen },
  { panel: 'history', title: 'Historial de Versiones', icon: History },
];

interface EditorToolbarProps {
  editor: Editor;
  panel: EditorPanel | null;
  focusMode: boolean;
  onTogglePanel(panel: EditorPanel): void;
  onToggleFocus(): void;
  onAddToLexicon(word: string): void;
  /** The save indicator at the end of the bar; it follows the savers itself. */
  saveIndicator: ReactNode;
}

interface ActiveTools {
  marks: readonly boolean[];
  alignments: readonly boolean[];
  headings: readonly boolean[];
}

function readActiveTools(editor: Editor): ActiveTools {
  return {
    marks: MARKS.map(({ name }) => editor.isActive(name)),
    alignments: ALIGNMENTS.map(({ value }) => editor.isActive({ textAlign: value })),
    headings: HEADINGS.map(({ level }) => editor.isActive('heading', { level })),
  };
}

const sameFlags = (a: readonly boolean[], b: readonly boolean[]) => a.every((flag, index) => flag === b[index]);
const sameTools = (a: ActiveTools, b: ActiveTools) =>
  sameFlags(a.marks, b.marks) && sameFlags(a.alignments, b.alignments) && sameFlags(a.headings, b.headings);

/**
 * Which marks, alignment and heading the selection has. Read again at the
 * next idle moment after a change rather than on every transaction, and the
 * bar re-renders only when one of them changed: typing leaves them as they
 * are, and a keystroke should not wait for them.
 */
function useActiveTools(editor: Editor): ActiveTools {
  const tools = useMemo(() => new IdleFollower(() => readActiveTools(editor), sameTools), [editor]);
  useEffect(() => {
    editor.on('transaction', tools.request);
    // A change between the first reading and now.
    tools.request();
    return () => {
      editor.off('transaction', tools.request);
      tools.dispose();
    };
  }, [editor, tools]);
  return useSyncExternalStore(tools.subscribe, tools.get);
}

export function EditorToolbar({ editor, panel, focusMode, onTogglePanel, onToggleFocus, onAddToLexicon, saveIndicator }: EditorToolbarProps) {
  const active = useActiveTools(editor);

  const addSelection = () => {
    const word = selectedText(editor.state);
    if (word !== '') onAddToLexicon(word);
  };

  return (
    <div className="editor-toolbar" role="toolbar" aria-label="Formato">
      <div className="tool-group">
        {MARKS.map(({ name, title, icon: Icon }, index) => (
          <Tool key={name} title={title} active={active.marks[index]} onClick={() => editor.chain().focus().toggleMark(name).run()}>
            <Icon size={16} />
          </Tool>
        ))}
      </div>
      <div className="tool-group">
        {ALIGNMENTS.map(({ value, title, icon: Icon }, index) => (
          <Tool key={value} title={title} active={active.alignments[index]} onClick={() => editor.chain().focus().setTextAlign(value).run()}>
            <Icon size={16} />
          </Tool>
        ))}
      </div>
      <div className="tool-group">
        {HEADINGS.map(({ level, title, icon: Icon }, index) => (
          <Tool key={level} title={title} active={active.headings[index]} onClick={() => editor.chain().focus().toggleHeading({ level }).run()}>
            <Icon size={16} />
          </Tool>
        ))}
      </div>
      <div className="tool-group">
        <Tool title="Agregar selección al Lexicón" onClick={addSelection}>
          <BookPlus size={16} />
        </Tool>
      </div>
      <div className="tool-group">
        <Tool title="Insertar Guion Largo (—)" onClick={() => insertTypography(editor, EM_DASH)}>
          <span className="tool-glyph">—</span>
        </Tool>
        <Tool title="Insertar Comillas Latinas (« »)" onClick={() => insertLatinQuotes(editor)}>
          <span className="tool-glyph">«»</span>
        </Tool>
        <Tool title="Insertar Puntos Suspensivos (…)" onClick={() => insertTypography(editor, ELLIPSIS)}>
          <span className="tool-glyph">…</span>
        </Tool>
      </div>
      <div className="tool-group tool-group-end">
        {PANELS.map(({ panel: name, title, icon: Icon }) => (
          <Tool key={name} title={title} active={panel === name} onClick={() => onTogglePanel(name)}>
            <Icon size={16} />
          </Tool>
        ))}
        <Tool title="Modo Enfoque" active={focusMode} onClick={onToggleFocus}>
          <Focus size={16} />
        </Tool>
        <Tool title="Referencia Rápida" active={panel === 'cast'} onClick={() => onTogglePanel('cast')}>
          <Users size={16} />
        </Tool>
        {saveIndicator}
      </div>
    </div>
  );
}
