import {
  ConnectionMode,
  getBezierPath,
  Handle,
  Position,
  type Connection,
  type Node,
  type NodeProps,
  type Viewport,
  useReactFlow,
  useStore,
  useStoreApi,
} from '@xyflow/react';
import { BrainCircuit, LayoutGrid, PenLine, StickyNote, Users, X } from 'lucide-react';
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { diagnosePlot, ANALYSIS_MESSAGES } from '../../ai/analyses';
import type { CharacterRow } from '../../characters/types';
import { CanvasFrame, CanvasProvider, MAX_ZOOM, MIN_ZOOM, ZoomControls } from '../../canvas/CanvasFrame';
import { fixedBox } from '../../canvas/fixedNodes';
import { isDimmed, setFocus } from '../../canvas/focus';
import { ClosedArrow, LinkLayer, useSvgId, type LinkEnds } from '../../canvas/LinkLayer';
import { useCanvasNodes } from '../../canvas/useCanvasNodes';
import { useElementFullscreen } from '../../canvas/useElementFullscreen';
import type { Id } from '../../store/mockStorage';
import { ConfirmationDialog } from '../../ui/dialogs/ConfirmationDialog';
import { PromptDialog } from '../../ui/dialogs/PromptDialog';
import { Toasts, type Toast, type ToastType } from '../../ui/dialogs/Toasts';
import { useOutsideClick } from '../../ui/useOutsideClick';
import type { Chapter } from '../chapters';
import { BoardMiniMap } from './BoardMiniMap';
import { boardView, boundsOf } from './boardView';
import {
  DEFAULT_PLOT_COLOR,
  cardPosition,
  chapterHasCharacter,
  connectionId,
  freeSpot,
  gridPosition,
  litTensionDots,
  loadPlotConnections,
  loadPlotNotes,
  storeCardPositions,
  storePlotConnections,
  storePlotNotes,
  type Box,
  type PlotConnection,
  type PlotNote,
} from './plotData';
import './plot.css';

/** How long a note's text rests before it is stored. */
const NOTE_SAVE_PAUSE_MS = 600;
const NOTE_PREFIX = 'note-';
const HIGHLIGHT_COLOR = '#ec4899';
const NOTE_SIZE = { width: 220, height: 140 } as const;
const CARD_SIZE = { width: 280, height: 180 } as const;
/**
 * A card's size and connection points before it is measured: a card at
 * least this tall, its points pinned at half this height (plot.css), so a
 * taller card keeps them where they are declared. Each point is named after
 * its side, as the card's handles are, so a drag can start from it.
 */
const CARD_BOX = (({ measured, handles }) => ({ measured, handles: handles.map((handle) => ({ ...handle, id: handle.position })) }))(
  fixedBox(CARD_SIZE.width, CARD_SIZE.height, [
    ['target', Position.Left],
    ['source', Position.Right],
  ]),
);
const WORDS = new Intl.NumberFormat();
/** Room a new note keeps from the node it is moved beside. */
const NOTE_GAP = 16;
const TOAST_MS = 3000;
/** The zoom from which connection labels are drawn: below it they are too small to read or press. */
const LABEL_ZOOM = 0.4;

export interface PlotBoardProps {
  novelId: Id;
  /** In list order. */
  chapters: readonly Chapter[];
  cast: readonly CharacterRow[];
  /** After a stored position, so the cards come back from the rows. */
  reloadChapters(): void;
  openChapter(chapter: Chapter): void;
}

interface CardData extends Record<string, unknown> {
  chapter: Chapter;
  cast: readonly CharacterRow[];
  chosen: Id | null;
  dimmed: boolean;
  highlighted: boolean;
  onEdit(chapter: Chapter): void;
}

interface NoteData extends Record<string, unknown> {
  note: PlotNote;
  onText(id: string, text: string): void;
  onDelete(id: string): void;
}

interface BoardLink {
  id: string;
  source: string;
  target: string;
  connection: PlotConnection;
  highlighted: boolean;
}

type CardNode = Node<CardData, 'chapter'>;
type NoteNode = Node<NoteData, 'note'>;
type BoardNode = CardNode | NoteNode;

// A card draws again only when its own data changes: not when a note or
// another card does, nor when the canvas measures it or drags it.
const ChapterCard = memo(function ChapterCard({ data }: NodeProps<CardNode>) {
  const { chapter, cast, chosen, dimmed, highlighted, onEdit } = data;
  const color = chapter.plotting_color || DEFAULT_PLOT_COLOR;
  const lit = litTensionDots(chapter.tension_level);
  const members = chapter.characters
    .map((id) => cast.find((member) => String(member.id) === String(id)))
    .filter((member): member is CharacterRow => member !== undefined);
  return (
    <article
      className={`plot-card ${dimmed ? 'canvas-dimmed' : ''} ${highlighted ? 'is-highlighted' : ''}`}
      data-testid="plot-card"
      data-chapter-id={String(chapter.id)}
    >
      <Handle type="target" position={Position.Left} id={Position.Left} />
      <div className="plot-card-strip" style={{ background: color }}>
        {[1, 2, 3, 4, 5].map((dot) => (
          <span key={dot} className={`plot-tension-dot ${dot <= lit ? 'is-lit' : ''}`} data-testid="tension-dot" />
        ))}
      </div>
      <div className="plot-card-body">
        <div className="plot-card-head">
          <span className="plot-card-index">{chapter.order_index}</span>
          <h3 className="plot-card-title">{chapter.title}</h3>
        </div>
        <div className="plot-card-meta">
          <span> Tensión: {chapter.tension_level ?? 1}</span>
          <span className="plot-card-arc">{chapter.arc_name || 'Historia'}</span>
        </div>
        <p className="plot-card-summary">{chapter.summary || 'Sin sinopsis definida...'}</p>
        {members.length > 0 ? (
          <div className="plot-card-chips">
            {members.map((member) => (
              <span key={String(member.id)} className={`plot-chip ${String(member.id) === String(chosen) ? 'is-chosen' : ''}`}>
                {member.name}
              </span>
            ))}
          </div>
        ) : null}
        <div className="plot-card-foot">
          <span>{WORDS.format(chapter.word_count ?? 0)} PAL</span>
          {chapter.location ? (
            <span>{'📍 ' + chapter.location}</span>
          ) : null}
          <button
            type="button"
            className="plot-card-edit nodrag"
            title="Editar capítulo"
            aria-label="Editar capítulo"
            onClick={() => onEdit(chapter)}
          >
            <PenLine size={13} aria-hidden />
          </button>
        </div>
      </div>
      <Handle type="source" position={Position.Right} id={Position.Right} />
    </article>
  );
}, (before, after) => before.data === after.data);

function NoteCard({ data }: NodeProps<NoteNode>) {
  const { note, onText, onDelete } = data;
  return (
    <div className="plot-note" data-testid="plot-note">
      <Handle type="target" position={Position.Top} id="top" />
      <button type="button" className="plot-note-delete nodrag" aria-label="Borrar nota" onClick={() => onDelete(note.id)}>
        <X size={13} aria-hidden />
      </button>
      <textarea
        className="plot-note-text nodrag"
        placeholder="💡 Anota algo..."
        value={note.content}
        onChange={(event) => onText(note.id, event.target.value)}
      />
      <Handle type="source" position={Position.Bottom} id="bottom" />
    </div>
  );
}

const route = (ends: LinkEnds) => getBezierPath(ends);

/**
 * The connections' lines and labels, drawn in one layer rather than as the
 * canvas's edges, each of which the canvas keeps in an svg of its own and
 * places again on every step of a pan.
 */
function Connections({ links, onDelete }: { links: readonly BoardLink[]; onDelete(id: string): void }) {
  const arrow = useSvgId();
  const colors = useMemo(
    () => [...new Set([HIGHLIGHT_COLOR, ...links.map((link) => link.connection.color)])],
    [links],
  );
  const markers = useMemo(() => new Map(colors.map((color, index) => [color, `${arrow}-${index}`])), [colors, arrow]);
  const line = useCallback(
    ({ connection, highlighted }: BoardLink, path: string) => {
      const stroke = highlighted ? HIGHLIGHT_COLOR : connection.color;
      return (
        <path
          d={path}
          markerEnd={`url(#${markers.get(stroke) ?? ''})`}
          style={{
            stroke,
            strokeWidth: highlighted ? 4 : 2,
            opacity: highlighted ? 1 : 0.4,
            filter: highlighted ? `drop-shadow(0 0 6px ${HIGHLIGHT_COLOR})` : undefined,
          }}
        />
      );
    },
    [markers],
  );
  const label = useCallback(
    ({ connection, highlighted }: BoardLink, style: CSSProperties) => (
      <div className={`canvas-edge-label nodrag nopan ${highlighted ? 'is-brand' : ''}`} style={style} data-testid="plot-connection">
        {connection.label ? <span>{connection.label}</span> : null}
        <button type="button" aria-label="Borrar conexión" onClick={() => onDelete(connection.id)}>
          <X size={11} aria-hidden />
        </button>
      </div>
    ),
    [onDelete],
  );
  const closeUp = useStore((state) => state.transform[2] >= LABEL_ZOOM);
  const defs = colors.map((color) => <ClosedArrow key={color} id={markers.get(color) ?? ''} color={color} />);
  return <LinkLayer links={links} route={route} line={line} label={closeUp ? label : undefined} defs={defs} labelsNearView />;
}

const NODE_TYPES = { chapter: ChapterCard, note: NoteCard };
const miniMapColor = (node: BoardNode) => (node.type === 'note' ? '#fbbf24' : '#ec4899');

function CharacterPathPicker({ cast, chosen, onChoose }: { cast: readonly CharacterRow[]; chosen: Id | null; onChoose(id: Id | null): void }) {
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState('');
  const area = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  useOutsideClick(area, open, close);
  const name = chosen === null ? undefined : cast.find((member) => String(member.id) === String(chosen))?.name;
  const wanted = search.toLowerCase();
  const kept = cast.filter((member) => (member.name ?? '').toLowerCase().includes(wanted));
  const choose = (id: Id | null) => {
    onChoose(id);
    setOpen(false);
  };
  return (
    <div className="plot-path-picker" ref={area}>
      <button type="button" className={`plot-path-chip ${chosen !== null ? 'is-active' : ''}`} onClick={() => setOpen(!open)}>
        <Users size={14} aria-hidden /> {name ?? 'Caminos de Personaje'}
      </button>
      {open ? (
        <div className="plot-path-list glass" role="listbox">
          <input className="field" placeholder="Buscar personaje..." value={search} onChange={(event) => setSearch(event.target.value)} autoFocus />
          <button type="button" role="option" aria-selected={chosen === null} onClick={() => choose(null)}>
            Todos los Caminos
          </button>
          {kept.map((member) => (
            <button
              key={String(member.id)}
              type="button"
              role="option"
              aria-selected={String(member.id) === String(chosen)}
              onClick={() => choose(member.id ?? null)}
            >
              {member.name}
            </button>
          ))}
          {kept.length === 0 ? <p className="muted small">No se encontraron personajes</p> : null}
        </div>
      ) : null}
    </div>
  );
}

/** Note writes wait for a pause in typing; whatever is pending goes out when the board closes. */
function useNoteSaver(novelId: Id) {
  const pending = useRef<readonly PlotNote[] | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const flush = useCallback(() => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    const notes = pending.current;
    pending.current = null;
    if (notes) storePlotNotes(novelId, notes).catch((error: unknown) => console.error('Error saving plot notes:', error));
  }, [novelId]);
  const later = useCallback(
    (notes: readonly PlotNote[]) => {
      pending.current = notes;
      if (timer.current) clearTimeout(timer.current);
      timer.current = setTimeout(flush, NOTE_SAVE_PAUSE_MS);
    },
    [flush],
  );
  const now = useCallback(
    (notes: readonly PlotNote[]) => {
      pending.current = notes;
      flush();
    },
    [flush],
  );
  useEffect(() => {
    // Closing the window does not unmount the board: its unload sends the note too.
    window.addEventListener('pagehide', flush);
    return () => {
      window.removeEventListener('pagehide', flush);
      flush();
    };
  }, [flush]);
  return useMemo(() => ({ later, now }), [later, now]);
}

/**
 * The board's own toasts, drawn inside it so they show in its full screen
 * too; the app's toasts sit outside the full-screen element.
 */
function useBoardToasts() {
  const [toasts, setToasts] = useState<readonly Toast[]>([]);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    const pending = timers.current;
    return () => pending.forEach(clearTimeout);
  }, []);
  const show = useCallback((message: string, type: ToastType) => {
    const toast: Toast = { id: `${Date.now()}${Math.random()}`, message, type, duration: TOAST_MS };
    setToasts((shown) => [...shown.filter((other) => other.message !== message), toast]);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setToasts((shown) => shown.filter((other) => other.id !== toast.id));
    }, TOAST_MS);
    timers.current.add(timer);
  }, []);
  return { toasts, show };
}

type Dialog = { kind: 'connect'; link: Connection } | { kind: 'diagnosis'; reply: string } | null;

function logFailure(prefix: string) {
  return (error: unknown) => console.error(prefix, error);
}

/** Where a node lies on the board: as measured, or at its kind's size before it is. */
function boxOf(node: BoardNode): Box {
  const { width, height } = node.measured ?? {};
  return { ...node.position, ...(width && height ? { width, height } : node.type === 'note' ? NOTE_SIZE : CARD_SIZE) };
}

function Board({ novelId, chapters, cast, reloadChapters, openChapter }: PlotBoardProps) {
  const flow = useReactFlow<BoardNode>();
  const store = useStoreApi<BoardNode>();
  const { toasts, show: showToast } = useBoardToasts();
  const [dialog, setDialog] = useState<Dialog>(null);
  const closeDialog = useCallback(() => setDialog(null), []);
  const shell = useRef<HTMLDivElement>(null);
  const fullscreen = useElementFullscreen(shell);
  const [connections, setConnections] = useState<PlotConnection[]>([]);
  const [notes, setNotes] = useState<PlotNote[]>([]);
  const [notesLoaded, setNotesLoaded] = useState(false);
  const notesRef = useRef<PlotNote[]>([]);
  const [chosen, setChosen] = useState<Id | null>(null);
  const [diagnosing, setDiagnosing] = useState(false);
  const noteSaver = useNoteSaver(novelId);

  useEffect(() => {
    loadPlotConnections(novelId).then(setConnections, logFailure('Error loading plot connections:'));
    loadPlotNotes(novelId)
      .then((loaded) => {
        notesRef.current = loaded;
        setNotes(loaded);
      }, logFailure('Error loading plot notes:'))
      .finally(() => setNotesLoaded(true));
  }, [novelId]);

  const changeNotes = useCallback((next: PlotNote[], when: 'now' | 'later') => {
    notesRef.current = next;
    setNotes(next);
    noteSaver[when](next);
  }, [noteSaver]);

  const saveConnections = useCallback(
    (next: PlotConnection[]) => {
      setConnections(next);
      storePlotConnections(novelId, next).catch(logFailure('Error saving plot connections:'));
    },
    [novelId],
  );
  const connectionsRef = useRef(connections);
  connectionsRef.current = connections;
  const deleteConnection = useCallback(
    (id: string) => saveConnections(connectionsRef.current.filter((connection) => connection.id !== id)),
    [saveConnections],
  );
  const noteText = useCallback(
    (id: string, content: string) => changeNotes(notesRef.current.map((note) => (note.id === id ? { ...note, content } : note)), 'later'),
    [changeNotes],
  );
  const deleteNote = useCallback(
    (id: string) => changeNotes(notesRef.current.filter((note) => note.id !== id), 'now'),
    [changeNotes],
  );

  const highlighted = useMemo(
    () =>
      chosen === null
        ? null
        : new Set(chapters.filter((chapter) => chapterHasCharacter(chapter, chosen)).map((chapter) => String(chapter.id))),
    [chapters, chosen],
  );
  const focus = useMemo(() => setFocus(highlighted, connections), [highlighted, connections]);

  // Cards and notes are built apart, so a keystroke in a note leaves the cards' data as it was.
  const cardNodes = useMemo<CardNode[]>(
    () =>
      chapters.map<CardNode>((chapter, index) => ({
        id: String(chapter.id),
        type: 'chapter',
        position: cardPosition(chapter, index),
        // Known before the card is drawn, so the canvas shows, culls, fits and
        // links it at once instead of hiding it until measured; a taller card
        // is measured again by the canvas.
        ...CARD_BOX,
        data: {
          chapter,
          cast,
          chosen,
          dimmed: isDimmed(focus.nodes, String(chapter.id)),
          highlighted: focus.nodes?.has(String(chapter.id)) ?? false,
          onEdit: openChapter,
        },
      })),
    [chapters, cast, chosen, focus, openChapter],
  );
  const noteNodes = useMemo<NoteNode[]>(
    () =>
      notes.map<NoteNode>((note) => ({
        id: note.id,
        type: 'note',
        position: note.position,
        data: { note, onText: noteText, onDelete: deleteNote },
      })),
    [notes, noteText, deleteNote],
  );
  const built = useMemo<BoardNode[]>(() => [...cardNodes, ...noteNodes], [cardNodes, noteNodes]);
  // The flow owns positions while dragging; every rebuild of the data resets them.
  const { nodes, onNodesChange } = useCanvasNodes(built);

  // The first view, fitted from the nodes' known places and the board's size
  // before the canvas mounts, so it draws the cards in view once, in place.
  // It waits for the notes, which the fit includes.
  const [opening, setOpening] = useState<Viewport | null>(null);
  useLayoutEffect(() => {
    const element = shell.current;
    if (opening || !notesLoaded || !element) return;
    const bounds = boundsOf(nodes.map(boxOf));
    setOpening(bounds ? boardView(bounds, element.clientWidth, element.clientHeight, MIN_ZOOM, MAX_ZOOM) : { x: 0, y: 0, zoom: 1 });
  }, [opening, notesLoaded, nodes]);
  const fitBoard = useCallback(() => {
    const { width, height } = store.getState();
    const bounds = boundsOf(flow.getNodes().map(boxOf));
    if (bounds) void flow.setViewport(boardView(bounds, width, height, MIN_ZOOM, MAX_ZOOM));
  }, [flow, store]);

  const links = useMemo<BoardLink[]>(
    () =>
      connections.map((connection) => ({
        id: connection.id,
        source: connection.source,
        target: connection.target,
        connection,
        highlighted: focus.edges?.has(connection.id) ?? false,
      })),
    [connections, focus],
  );

  const onNodeDragStop = (_event: unknown, node: BoardNode) => {
    const position = { x: node.position.x, y: node.position.y };
    if (node.type === 'note') {
      changeNotes(notesRef.current.map((note) => (note.id === node.id ? { ...note, position } : note)), 'now');
      return;
    }
    const chapter = chapters.find((candidate) => String(candidate.id) === node.id);
    if (!chapter) return;
    storeCardPositions([{ chapter, position }]).then(reloadChapters, logFailure('Error saving card position:'));
  };

  const onConnect = (link: Connection) => {
    if (link.source !== link.target) setDialog({ kind: 'connect', link });
  };
  const addConnection = (link: Connection, label: string, color: string) =>
    saveConnections([
      ...connectionsRef.current,
      {
        id: connectionId(link.source, link.sourceHandle ?? null, link.target, link.targetHandle ?? null),
        source: link.source,
        target: link.target,
        label,
        type: 'custom',
        color,
      },
    ]);

  /** A new note goes to the middle of what the writer sees of the board, beside any node it would cover. */
  const addNote = () => {
    const box = shell.current?.getBoundingClientRect();
    const seen = box && {
      left: Math.max(box.left, 0),
      top: Math.max(box.top, 0),
      right: Math.min(box.right, window.innerWidth),
      bottom: Math.min(box.bottom, window.innerHeight),
    };
    let position = { x: 100, y: 100 };
    if (seen && seen.right > seen.left && seen.bottom > seen.top) {
      const corner = flow.screenToFlowPosition({ x: seen.left, y: seen.top });
      const far = flow.screenToFlowPosition({ x: seen.right, y: seen.bottom });
      const visible = { ...corner, width: far.x - corner.x, height: far.y - corner.y };
      const middle = { x: corner.x + (visible.width - NOTE_SIZE.width) / 2, y: corner.y + (visible.height - NOTE_SIZE.height) / 2 };
      position = freeSpot(middle, NOTE_SIZE, flow.getNodes().map(boxOf), visible, NOTE_GAP);
    }
    changeNotes([...notesRef.current, { id: `${NOTE_PREFIX}${Date.now()}`, position, content: '' }], 'now');
  };

  const regrid = () => {
    storeCardPositions(chapters.map((chapter, index) => ({ chapter, position: gridPosition(index) }))).then(() => {
      reloadChapters();
      showToast('Distribución reiniciada', 'success');
    }, logFailure('Error resetting the board:'));
  };

  const diagnose = async () => {
    if (diagnosing) return;
    setDiagnosing(true);
    try {
      const reply = await diagnosePlot({
        chapters: chapters.map(({ id, title, summary, characters }) => ({ id, title, summary, characters })),
        connections: connections.map(({ source, target, label }) => ({ from: source, to: target, label })),
      });
      if (reply === null) showToast(ANALYSIS_MESSAGES.noDiagnosis, 'error');
      else setDialog({ kind: 'diagnosis', reply });
    } catch (error) {
      console.error('Plot diagnosis failed:', error);
      showToast('Error en el diagnóstico', 'error');
    } finally {
      setDiagnosing(false);
    }
  };

  return (
    <div className="canvas-shell plot-board" ref={shell} data-testid="plot-board">
      {opening ? (
        <CanvasFrame<BoardNode>
          nodes={nodes}
          nodeTypes={NODE_TYPES}
          onNodesChange={onNodesChange}
          onNodeDragStop={onNodeDragStop}
          onConnect={onConnect}
          connectionMode={ConnectionMode.Loose}
          fitView={false}
          defaultViewport={opening}
          // Cards out of view are left out of the page; the mini-map, links and fit still know them all.
          onlyRenderVisibleElements
          overlay={
            <>
              <ZoomControls
                className="plot-tools"
                fit={fitBoard}
                after={[{ label: 'Reorganizar capítulos', icon: LayoutGrid, run: regrid }]}
                fullscreen={{ ...fullscreen, enterLabel: 'Pantalla completa', leaveLabel: 'Salir de pantalla completa' }}
              />
              <div className="plot-topbar">
                <CharacterPathPicker cast={cast} chosen={chosen} onChoose={setChosen} />
                <button type="button" className="button button-ghost button-small" onClick={addNote}>
                  <StickyNote size={14} aria-hidden /> Nota
                </button>
                <button type="button" className="button button-primary button-small" onClick={() => void diagnose()} disabled={diagnosing}>
                  <BrainCircuit size={14} aria-hidden /> {diagnosing ? 'Analizando...' : 'Diagnóstico IA'}
                </button>
              </div>
              <div className="canvas-counters">
                <span data-testid="plot-chapter-count">{chapters.length} Capítulos</span>
                <span data-testid="plot-connection-count">{connections.length} Conexiones</span>
              </div>
            </>
          }
        >
          <Connections links={links} onDelete={deleteConnection} />
          <BoardMiniMap color={miniMapColor} maskColor="rgba(0, 0, 0, 0.7)" />
        </CanvasFrame>
      ) : null}
      {/* Inside the board's element, so they show in its full screen too. */}
      {dialog?.kind === 'connect' ? (
        <PromptDialog
          options={{
            title: 'Planear Conexión Narrativa',
            description: '¿Cómo llamarías a esta relación de trama?',
            placeholder: 'Ej: Causa del conflicto',
            showColorOptions: true,
            onConfirmWithColor: (label, color) => addConnection(dialog.link, label, color),
          }}
          onClose={closeDialog}
        />
      ) : null}
      {dialog?.kind === 'diagnosis' ? (
        <ConfirmationDialog
          options={{ type: 'info', title: 'Diagnóstico de Trama (IA)', message: dialog.reply, confirmText: 'Entendido', onConfirm: () => {} }}
          onClose={closeDialog}
        />
      ) : null}
      <Toasts toasts={toasts} />
    </div>
  );
}

/** The workspace's "Tablero de Trama": chapter cards, connections and notes on one canvas. */
export default function PlotBoard(props: PlotBoardProps) {
  return (
    <CanvasProvider>
      <Board {...props} />
    </CanvasProvider>
  );
}
