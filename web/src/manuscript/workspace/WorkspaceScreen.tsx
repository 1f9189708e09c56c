import { Loader2 } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { Link, useLocation, useNavigate, useSearchParams } from 'react-router';
import { loadAllNovels, loadCast } from '../../characters/characterData';
import type { CharacterRow, NovelRow } from '../../characters/types';
import type { Id } from '../../store/mockStorage';
import { exportChapter } from '../../export/actions';
import { useExportDialog } from '../../export/ExportDialog';
import { PageLayout } from '../../ui/layout/PageLayout';
import { useModals } from '../../ui/services/ModalProvider';
import { addLexiconWord, deleteLexiconEntry, lexiconAddedMessage, loadLexicon, type LexiconEntry } from '../../world/lexicon';
import { NotesPanel } from '../../world/NotesPanel';
import { ChapterEditor } from '../editor/ChapterEditor';
import type { UpdateChapterMetadata } from '../editor/DetailsTab';
import { NovelDialog } from '../NovelDialog';
import { deleteNovel, setNovelStatus, updateNovel, type NovelInput } from '../novels';
import { CastTab } from './CastTab';
import {
  archiveToggle,
  createChapter,
  deleteChapter,
  loadChapters,
  numberedChapterTitle,
  setChapterStatus,
  type Chapter,
} from '../chapters';
import { LazyPlotBoard, preloadPlotBoard } from '../plot/LazyPlotBoard';
import { ChaptersTab, type ChapterExportFormat, type ChapterView } from './ChaptersTab';
import { EditorToast, useEditorToast } from './EditorToast';
import { WorkspaceHero } from './WorkspaceHero';
import { loadOtherCharacters, loadWorkspaceNovel, type WorkspaceNovel } from './workspaceData';
import '../manuscript.css';
import './workspace.css';

type WorkspaceTab = 'capitulos' | 'personajes' | 'notas';

const TABS: ReadonlyArray<{ tab: WorkspaceTab; label: string }> = [
  { tab: 'capitulos', label: 'Capitulos' },
  { tab: 'personajes', label: 'Personajes' },
  { tab: 'notas', label: 'Notas' },
];

function logFailure(prefix: string) {
  return (error: unknown) => console.error(prefix, error);
}

/** The novel workspace at "/novelas/editor?id=…": header, chapters, cast, notes, and the chapter editor. */
export function WorkspaceScreen() {
  const [params, setParams] = useSearchParams();
  const novelId = Number(params.get('id'));
  const wantsNewChapter = params.get('newChapter') === 'true';
  const location = useLocation();
  const navigate = useNavigate();
  const { showToast, openConfirmation } = useModals();
  const editorToast = useEditorToast();
  const { openExport, exportDialog } = useExportDialog();

  const [novel, setNovel] = useState<WorkspaceNovel | null>(null);
  const [phase, setPhase] = useState<'loading' | 'ready' | 'missing'>('loading');
  const [chapters, setChapters] = useState<Chapter[]>([]);
  const [chaptersLoaded, setChaptersLoaded] = useState(false);
  const [cast, setCast] = useState<CharacterRow[]>([]);
  const [otherCharacters, setOtherCharacters] = useState<CharacterRow[]>([]);
  const [allNovels, setAllNovels] = useState<NovelRow[]>([]);
  const [lexicon, setLexicon] = useState<LexiconEntry[]>([]);
  const [tab, setTab] = useState<WorkspaceTab>('capitulos');
  const [view, setView] = useState<ChapterView>('cuadricula');
  const [openChapter, setOpenChapter] = useState<Chapter | null>(null);
  const [editingNovel, setEditingNovel] = useState(false);
  // The open chapter as last changed, for writes that follow each other
  // faster than React renders.
  const openChapterRef = useRef<Chapter | null>(null);
  const handledArrival = useRef<string | null>(null);

  const showChapter = useCallback((chapter: Chapter | null) => {
    openChapterRef.current = chapter;
    setOpenChapter(chapter);
  }, []);

  const reloadNovel = useCallback(
    () =>
      loadWorkspaceNovel(novelId).then((loaded) => {
        setNovel(loaded);
        setPhase(loaded ? 'ready' : 'missing');
      }),
    [novelId],
  );
  const reloadChapters = useCallback(
    () =>
      loadChapters(novelId).then((loaded) => {
        setChapters(loaded);
        setChaptersLoaded(true);
      }, logFailure('Error loading chapters:')),
    [novelId],
  );
  const reloadCharacters = useCallback(async () => {
    try {
      const [members, others, novels] = await Promise.all([loadCast([novelId]), loadOtherCharacters(novelId), loadAllNovels()]);
      setCast(members);
      setOtherCharacters(others);
      setAllNovels(novels);
    } catch (error) {
      console.error('Error loading characters:', error);
    }
  }, [novelId]);
  const reloadLexicon = useCallback(
    () => loadLexicon(novelId).then(setLexicon, logFailure('Error loading lexicon:')),
    [novelId],
  );

  useEffect(() => {
    setPhase('loading');
    setChaptersLoaded(false);
    showChapter(null);
    reloadNovel().catch((error: unknown) => {
      console.error('Error loading novel:', error);
      setPhase('missing');
    });
    void reloadChapters();
    void reloadCharacters();
    void reloadLexicon();
  }, [reloadNovel, reloadChapters, reloadCharacters, reloadLexicon, showChapter]);

  // The board's code loads while the writer looks at the list, so switching to it does not wait for it.
  useEffect(() => {
    if (chaptersLoaded) preloadPlotBoard();
  }, [chaptersLoaded]);

  const addChapter = useCallback(
    async (title: string, listed: number) => {
      try {
        showChapter(await createChapter(novelId, title, listed));
        await reloadChapters();
      } catch (error) {
        console.error('Error creating chapter:', error);
      }
    },
    [novelId, reloadChapters, showChapter],
  );

  // Arriving with newChapter=true creates one chapter, once per visit, and
  // leaves an address without the parameter (no new history entry).
  useEffect(() => {
    if (!chaptersLoaded || !wantsNewChapter || handledArrival.current === location.key) return;
    handledArrival.current = location.key;
    const next = new URLSearchParams(params);
    next.delete('newChapter');
    setParams(next, { replace: true });
    void addChapter(numberedChapterTitle(chapters.length), chapters.length);
  }, [chaptersLoaded, wantsNewChapter, location.key, params, setParams, addChapter, chapters.length]);

  // Arriving with chapter=<id> (the novel overview's chapter links) opens
  // that chapter in the editor, once per visit, and drops the parameter.
  const wantedChapter = params.get('chapter');
  const handledChapterLink = useRef<string | null>(null);
  useEffect(() => {
    if (!chaptersLoaded || wantedChapter === null || handledChapterLink.current === location.key) return;
    handledChapterLink.current = location.key;
    const next = new URLSearchParams(params);
    next.delete('chapter');
    setParams(next, { replace: true });
    const linked = chapters.find((chapter) => String(chapter.id) === wantedChapter);
    if (linked) showChapter(linked);
  }, [chaptersLoaded, wantedChapter, location.key, params, setParams, chapters, showChapter]);

  // The editor stores the field; the open chapter shows it at once.
  const setOpenChapterField: UpdateChapterMetadata = (field, value) => {
    const current = openChapterRef.current;
    if (current) showChapter({ ...current, [field]: value });
  };

  const textStored = useCallback(
    (html: string, wordCount: number, revision: number) => {
      const current = openChapterRef.current;
      const stored = { content: html, word_count: wordCount, revision };
      if (current) showChapter({ ...current, ...stored });
      setChapters((list) => list.map((chapter) => (chapter.id === current?.id ? { ...chapter, ...stored } : chapter)));
    },
    [showChapter],
  );

  const closeEditor = () => {
    showChapter(null);
    void reloadChapters();
  };

  const addWord = async (word: string) => {
    try {
      const added = await addLexiconWord(novelId, word);
      if (added === null) return;
      await reloadLexicon();
      editorToast.show(lexiconAddedMessage(added), 'success');
    } catch (error) {
      console.error('Error adding lexicon word:', error);
    }
  };
  const deleteWord = (id: Id) => {
    deleteLexiconEntry(novelId, id).then(reloadLexicon, logFailure('Error deleting lexicon word:'));
  };

  const toggleNovelArchived = () => {
    if (!novel) return;
    setNovelStatus(novelId, novel.status === 'archived' ? 'active' : 'archived').then(reloadNovel, logFailure('Error changing novel status:'));
  };
  const confirmDeleteNovel = () =>
    openConfirmation({
      type: 'danger',
      title: 'Eliminar Toda la Novela',
      message:
        '¿Estás SEGURO de que quieres eliminar TODA la novela? Esta acción borrará todos los capítulos y no se puede deshacer.',
      confirmText: 'ELIMINAR TODO',
      onConfirm: () => {
        deleteNovel(novelId).then(() => navigate('/novelas'), logFailure('Error deleting novel:'));
      },
    });
  const saveNovel = async (input: NovelInput) => {
    try {
      await updateNovel(novelId, input);
    } catch (error) {
      // The dialog stays open with the writer's changes.
      console.error('Error updating novel:', error);
      showToast('No se pudo guardar la novela.', 'error');
      throw error;
    }
    setEditingNovel(false);
    await reloadNovel();
  };
  const exportNovel = () => {
    if (novel) openExport(novel);
  };

  const toggleChapterArchived = (chapter: Chapter) =>
    setChapterStatus(chapter, archiveToggle(chapter.status)).then(reloadChapters, logFailure('Error changing chapter status:'));
  const exportOneChapter = (chapter: Chapter, format: ChapterExportFormat) =>
    exportChapter(novel?.title ?? '', chapter, format).then(
      () => showToast(format === 'pdf' ? 'Capítulo exportado a PDF' : 'Capítulo exportado a Word', 'success'),
      (error: unknown) => {
        console.error('Export failed', error);
        showToast('Error al exportar capítulo', 'error');
      },
    );
  const confirmDeleteChapter = (chapter: Chapter) =>
    openConfirmation({
      type: 'danger',
      title: 'Eliminar Capítulo',
      message: '¿Estás seguro de que quieres eliminar este capítulo? Esta acción no se puede deshacer.',
      confirmText: 'Eliminar Capítulo',
      onConfirm: () => {
        deleteChapter(chapter).then(reloadChapters, logFailure('Error deleting chapter:'));
      },
    });

  if (phase === 'loading') {
    return (
      <PageLayout>
        <div className="loading-state" data-testid="workspace-loading">
          <Loader2 size={28} className="spin" aria-label="Cargando" />
        </div>
      </PageLayout>
    );
  }

  if (phase === 'missing' || !novel) {
    return (
      <PageLayout>
        <div className="workspace-missing glass" data-testid="workspace-missing">
          <h1 className="screen-title">Novela no encontrada</h1>
          <Link className="link-button" to="/novelas">
            VOLVER
          </Link>
        </div>
      </PageLayout>
    );
  }

  return (
    <PageLayout>
      <div className="workspace" data-testid="workspace">
        <WorkspaceHero
          novel={novel}
          chapters={chapters}
          onBack={() => navigate('/novelas')}
          onEdit={() => setEditingNovel(true)}
          onToggleArchived={toggleNovelArchived}
          onExport={exportNovel}
          onDelete={confirmDeleteNovel}
        />
        <div className="workspace-tabs" role="tablist">
          {TABS.map(({ tab: option, label }) => (
            <button
              key={option}
              type="button"
              role="tab"
              aria-selected={tab === option}
              className={tab === option ? 'is-active' : ''}
              onClick={() => setTab(option)}
            >
              {label}
            </button>
          ))}
        </div>
        {tab === 'capitulos' ? (
          <ChaptersTab
            chapters={chapters}
            view={view}
            onViewChange={setView}
            onCreate={(title) => void addChapter(title, chapters.length)}
            onExportNovel={exportNovel}
            onOpen={showChapter}
            onToggleArchived={toggleChapterArchived}
            onExport={exportOneChapter}
            onDelete={confirmDeleteChapter}
            board={
              <LazyPlotBoard
                novelId={novelId}
                chapters={chapters}
                cast={cast}
                reloadChapters={() => void reloadChapters()}
                openChapter={showChapter}
              />
            }
          />
        ) : null}
        {tab === 'personajes' ? (
          <CastTab
            novelId={novelId}
            novelTitle={novel.title}
            cast={cast}
            otherCharacters={otherCharacters}
            allNovels={allNovels}
            onChanged={reloadCharacters}
          />
        ) : null}
        {tab === 'notas' ? <NotesPanel novelId={novelId} novelTitle={novel.title} /> : null}
      </div>

      {openChapter ? (
        <ChapterEditor
          key={openChapter.id}
          chapter={openChapter}
          novel={novel}
          cast={cast}
          lexicon={lexicon}
          onAddLexiconWord={(word) => void addWord(word)}
          onDeleteLexiconEntry={deleteWord}
          showEditorToast={editorToast.show}
          onFieldChange={setOpenChapterField}
          onTextStored={textStored}
          onClose={closeEditor}
        />
      ) : null}
      <EditorToast toast={editorToast.toast} onClose={editorToast.close} />
      {editingNovel ? <NovelDialog novel={novel} onSave={saveNovel} onClose={() => setEditingNovel(false)} /> : null}
      {exportDialog}
    </PageLayout>
  );
}
