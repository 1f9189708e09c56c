import { EditorContent, useEditor } from '@tiptap/react';
import { ArrowLeft, BookA, CheckCircle2, FlaskConical, Info, Maximize2, Minimize2, Settings2, Sparkles } from 'lucide-react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import type { CharacterRow } from '../../characters/types';
import type { Id } from '../../store/mockStorage';
import type { LexiconEntry } from '../../world/lexicon';
import { LexiconPanel } from '../../world/LexiconPanel';
import type { Chapter } from '../chapters';
import { SaveFailureNotice, SaveIndicator, SaveMessage } from '../saving/SaveStatus';
import { useModals } from '../../ui/services/ModalProvider';
import { useSearchMatches } from '../../search/editorMatches';
import type { EditorToastType } from '../workspace/EditorToast';
import type { WorkspaceNovel } from '../workspace/workspaceData';
import { AiTab } from './AiTab';
import { DetailsTab, type UpdateChapterMetadata } from './DetailsTab';
import { EditorToolbar, type EditorPanel } from './EditorToolbar';
import { ChapterTitleField } from './ChapterTitleField';
import { documentHtml } from './chapterHtml';
import { chapterExtensions } from './extensions';
import { LexiconHighlight, setLexiconWords } from './lexiconExtension';
import { NotebookPanel } from './NotebookPanel';
import { QuickReferencePanel } from './QuickReferencePanel';
import { forgetUnsavedText, takeBackUnsavedText } from './unsavedText';
import {
  discardChapterSavers,
  flushChapterSavers,
  useChapterSavers,
  useChapterSaveState,
  type ChapterSavers,
} from './useChapterSavers';
import { VersionHistoryPanel } from './VersionHistoryPanel';
import { countDocumentWords } from './wordCount';
import { createWordCountStore, WordCounter } from './WordCounter';
import { loadSpelling, setWindowFullscreen } from './zen';
import './editor.css';

type SideTab = 'details' | 'ai' | 'lexicon';

const CONFLICT_MESSAGE =
  'Este capítulo se había guardado desde otra ventana mientras escribías. Aquí sigue tu texto, y la otra versión quedó en el Historial de Versiones como «Conflicto de guardado».';
const TAKEN_BACK_MESSAGE =
  'Recuperamos el texto que la última vez no se pudo guardar. Ya está de nuevo en el editor y se guardará enseguida.';

export interface ChapterEditorProps {
  chapter: Chapter;
  novel: Pick<WorkspaceNovel, 'title' | 'language'>;
  cast: readonly CharacterRow[];
  lexicon: readonly LexiconEntry[];
  onAddLexiconWord(word: string): void;
  onDeleteLexiconEntry(id: Id): void;
  showEditorToast(message: string, type: EditorToastType): void;
  /** Sets a field in the workspace's open chapter; the editor stores it. */
  onFieldChange: UpdateChapterMetadata;
  /** The text was stored: the workspace updates its chapter and list. */
  onTextStored(html: string, wordCount: number, revision: number): void;
  /** Closes the editor; the workspace reloads its chapters. */
  onClose(): void;
}

// The indicator follows the typing at the next idle moment; a failure shows at once.
function ChapterSaveIndicator({ savers }: { savers: ChapterSavers }) {
  return <SaveIndicator state={useChapterSaveState(savers, true)} />;
}

function ChapterSaveFailure({ savers }: { savers: ChapterSavers }) {
  return <SaveFailureNotice error={useChapterSaveState(savers).error} />;
}

function editorAttributes(language: string): Record<string, string> {
  return { class: 'manuscript', spellcheck: 'true', lang: language, 'aria-label': 'Texto del capítulo' };
}

/** The full-window overlay where one chapter is written. */
export function ChapterEditor(props: ChapterEditorProps) {
  const { chapter, novel, cast, lexicon, showEditorToast, onFieldChange } = props;
  const { openConfirmation } = useModals();
  // A text that could not be saved last time comes back, based on the
  // revision it was written on.
  const [takenBack] = useState(() => takeBackUnsavedText(chapter.id, chapter.content));
  const [message, setMessage] = useState<string | null>(takenBack ? TAKEN_BACK_MESSAGE : null);
  const savers = useChapterSavers(takenBack ? { ...chapter, revision: takenBack.revision } : chapter, {
    onTextStored: props.onTextStored,
    onConflict: () => setMessage(CONFLICT_MESSAGE),
  });
  const [leaving, setLeaving] = useState(false);
  const words = useMemo(() => lexicon.map((entry) => entry.word), [lexicon]);
  const [wordCount] = useState(createWordCountStore);
  const [panel, setPanel] = useState<EditorPanel | null>(null);
  const [focusMode, setFocusMode] = useState(false);
  const [zen, setZen] = useState(false);
  const [side, setSide] = useState<{ open: boolean; tab: SideTab }>({ open: true, tab: 'details' });

  const editor = useEditor({
    extensions: chapterExtensions([LexiconHighlight.configure({ words })]),
    // Nothing here listens for deleted content; the core extension that
    // reports it would replay every change in a task after each keystroke.
    enableCoreExtensions: { delete: false },
    content: takenBack?.html ?? chapter.content ?? '',
    editorProps: { attributes: editorAttributes(novel.language) },
    onCreate: ({ editor: created }) => {
      const count = countDocumentWords(created.state.doc);
      wordCount.show(count);
      if (takenBack) savers.text.change({ html: takenBack.html, wordCount: count });
    },
    onUpdate: ({ editor: changed }) => {
      const { doc } = changed.state;
      const count = countDocumentWords(doc);
      wordCount.set(count);
      savers.text.change({ html: () => documentHtml(doc), wordCount: count });
    },
  });

  useSearchMatches(editor, Number(chapter.id));
  useEffect(loadSpelling, []);
  // A new lexicon or language refreshes the marks and the spelling
  // language; the document being written stays as it is.
  useEffect(() => {
    if (editor && !editor.isDestroyed) setLexiconWords(editor, words);
  }, [editor, words]);
  useEffect(() => {
    if (editor && !editor.isDestroyed) editor.setOptions({ editorProps: { attributes: editorAttributes(novel.language) } });
  }, [editor, novel.language]);

  const readHtml = useCallback(() => (editor ? documentHtml(editor.state.doc) : chapter.content ?? ''), [editor, chapter.content]);
  const togglePanel = (name: EditorPanel) => setPanel((open) => (open === name ? null : name));
  const openSide = (tab: SideTab) => setSide({ open: true, tab });
  const toggleSettings = () =>
    setSide((current) => (current.open && current.tab === 'details' ? { ...current, open: false } : { open: true, tab: 'details' }));

  const enterZen = async () => {
    try {
      await setWindowFullscreen(true);
    } catch (error) {
      console.error('OS Fullscreen not supported', error);
    }
    setZen(true);
  };
  const leaveZen = async () => {
    try {
      await setWindowFullscreen(false);
    } catch (error) {
      console.error('OS Fullscreen revert not supported', error);
    }
    setZen(false);
  };

  /** Stores the field at once, beside setting it in the open chapter. */
  const updateChapterMetadata: UpdateChapterMetadata = (field, value) => {
    onFieldChange(field, value);
    savers.fields.change({ [field]: value });
  };

  // Leaving stores what is pending first; what cannot be stored is only
  // dropped when the writer says so.
  const finish = async () => {
    if (leaving) return;
    setLeaving(true);
    const stored = await flushChapterSavers(savers);
    setLeaving(false);
    if (stored) {
      props.onClose();
      return;
    }
    openConfirmation({
      type: 'warning',
      title: 'Cambios sin guardar',
      message: `No se pudieron guardar tus últimos cambios (${
        savers.text.state.error ?? savers.fields.state.error ?? savers.notebook.state.error ?? 'error desconocido'
      }). Si sales ahora, se perderán; si sigues editando, volveremos a intentarlo.`,
      confirmText: 'Descartar y salir',
      cancelText: 'Seguir editando',
      onConfirm: () => {
        discardChapterSavers(savers);
        forgetUnsavedText(chapter.id);
        props.onClose();
      },
    });
  };
  const back = async () => {
    await setWindowFullscreen(false).catch(() => undefined);
    setZen(false);
    await finish();
  };

  return (
    <div className={`chapter-editor ${zen ? 'is-zen' : ''} ${focusMode ? 'is-focus' : ''}`} data-testid="chapter-editor">
      {zen ? null : (
        <header className="editor-header">
          <button type="button" className="icon-button" aria-label="Volver" title="Volver" onClick={() => void back()}>
            <ArrowLeft size={18} />
          </button>
          <span className="badge badge-brand editor-novel">{novel.title}</span>
          <span className="editor-crumb" aria-hidden>
            ›
          </span>
          <span className="editor-chapter-name">{chapter.title}</span>
          <div className="editor-header-actions">
            <button type="button" className="icon-button" title="Activar Modo Zen" aria-label="Activar Modo Zen" onClick={() => void enterZen()}>
              <Maximize2 size={17} />
            </button>
            <button type="button" className="button button-ghost button-small" title="Laboratorio IA" onClick={() => openSide('ai')}>
              <FlaskConical size={15} aria-hidden /> Laboratorio IA
            </button>
            <button
              type="button"
              className={`icon-button ${side.open && side.tab === 'details' ? 'is-active' : ''}`}
              title="Configuración de Capítulo"
              aria-label="Configuración de Capítulo"
              onClick={toggleSettings}
            >
              <Settings2 size={17} />
            </button>
            <button type="button" className="button button-primary button-small" disabled={leaving} onClick={() => void finish()}>
              <CheckCircle2 size={15} aria-hidden /> Finalizar Edición
            </button>
          </div>
        </header>
      )}
      {zen ? (
        <button type="button" className="zen-exit button button-ghost button-small" onClick={() => void leaveZen()}>
          <Minimize2 size={15} aria-hidden /> Salir del Modo Zen
        </button>
      ) : null}

      <div className="editor-body">
        <div className="editor-main">
          {editor ? (
            <EditorToolbar
              editor={editor}
              panel={panel}
              focusMode={focusMode}
              onTogglePanel={togglePanel}
              onToggleFocus={() => setFocusMode((on) => !on)}
              onAddToLexicon={props.onAddLexiconWord}
              saveIndicator={<ChapterSaveIndicator savers={savers} />}
            />
          ) : null}
          <ChapterSaveFailure savers={savers} />
          <SaveMessage message={message} onClose={() => setMessage(null)} />
          <div className="editor-work">
            <div className="editor-scroll">
              <div className="editor-page">
                <ChapterTitleField
                  value={chapter.title ?? ''}
                  onChange={(title) => updateChapterMetadata('title', title)}
                  onEnter={() => editor?.commands.focus('start')}
                />
                <EditorContent editor={editor} className="manuscript-frame" />
              </div>
            </div>
            {panel === 'notebook' ? <NotebookPanel chapter={chapter} saver={savers.notebook} onClose={() => setPanel(null)} /> : null}
            {panel === 'history' ? <VersionHistoryPanel chapterId={chapter.id} editor={editor} onClose={() => setPanel(null)} /> : null}
            {panel === 'cast' ? <QuickReferencePanel cast={cast} onClose={() => setPanel(null)} /> : null}
          </div>
          <footer className="editor-foot">
            <WordCounter store={wordCount} />
          </footer>
        </div>

        {side.open && !zen ? (
          <aside className="editor-side" data-testid="editor-side">
            <div className="side-tabs" role="tablist">
              {(
                [
                  ['details', 'Detalles', Info],
                  ['ai', 'Asistente IA', Sparkles],
                  ['lexicon', 'Lexicón', BookA],
                ] as const
              ).map(([tab, label, Icon]) => (
                <button
                  key={tab}
                  type="button"
                  role="tab"
                  aria-selected={side.tab === tab}
                  className={side.tab === tab ? 'is-active' : ''}
                  onClick={() => openSide(tab)}
                >
                  <Icon size={14} aria-hidden /> {label}
                </button>
              ))}
            </div>
            <div className="side-body">
              {side.tab === 'details' ? (
                <DetailsTab
                  chapter={chapter}
                  readHtml={readHtml}
                  cast={cast}
                  updateChapterMetadata={updateChapterMetadata}
                  showEditorToast={showEditorToast}
                />
              ) : null}
              {side.tab === 'ai' ? <AiTab chapter={chapter} cast={cast} readHtml={readHtml} showEditorToast={showEditorToast} /> : null}
              {side.tab === 'lexicon' ? (
                <LexiconPanel entries={lexicon} onAdd={props.onAddLexiconWord} onDelete={props.onDeleteLexiconEntry} />
              ) : null}
            </div>
          </aside>
        ) : null}
      </div>
    </div>
  );
}
