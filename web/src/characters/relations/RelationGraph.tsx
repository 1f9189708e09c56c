import { getSmoothStepPath, Handle, Position, type Connection, type Node, type NodeProps } from '@xyflow/react';
import { Search, UserRound, UserPlus, Workflow, X } from 'lucide-react';
import { memo, useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { CanvasFrame, CanvasProvider, ZoomControls } from '../../canvas/CanvasFrame';
import { ConnectionDialog } from '../../canvas/ConnectionDialog';
import { fixedBox } from '../../canvas/fixedNodes';
import { isDimmed, neighbourhoodFocus } from '../../canvas/focus';
import type { Point } from '../../canvas/layout';
import { layOutOffThread } from '../../canvas/layoutOffThread';
import { ClosedArrow, LinkLayer, useLabelZoom, useSvgId, type LinkEnds } from '../../canvas/LinkLayer';
import { useCanvasNodes } from '../../canvas/useCanvasNodes';
import { useElementFullscreen } from '../../canvas/useElementFullscreen';
import { LocalImage } from '../../images/useLocalImage';
import { useModals } from '../../ui/services/ModalProvider';
import type { CharacterRow, Id, Relation } from '../types';
import { LinkDialog } from './LinkDialog';
import {
  DEFAULT_RELATION_TYPE,
  RELATION_TYPES,
  buildRelationGraph,
  changeOwnerRelations,
  loadNovelCharacters,
  nodeIdOf,
  relationColor,
  searchGraph,
  withEditedRelation,
  withRelation,
  withoutRelation,
  type GraphEdge,
  type RelationGraph as RelationGraphData,
} from './relationData';
import './relations.css';

const NODE_BOX = 140;
const EMPTY_GRAPH: RelationGraphData = { nodes: [], edges: [] };
const LAYOUT = { direction: 'TB', rankSep: 120, nodeSep: 100, nodeWidth: NODE_BOX, nodeHeight: NODE_BOX } as const;
// A badge's size as relations.css draws it (portrait, gap, two lines of name),
// with its handles: incoming at the top, outgoing at the bottom; the current
// character takes no incoming link.
const BADGE_WIDTH = 140;
const BADGE_HEIGHT = 134;
const OTHER_BOX = fixedBox(BADGE_WIDTH, BADGE_HEIGHT, [
  ['target', Position.Top],
  ['source', Position.Bottom],
]);
const CURRENT_BOX = fixedBox(BADGE_WIDTH, BADGE_HEIGHT, [['source', Position.Bottom]]);

export interface RelationGraphProps {
  /** The character whose sheet is open. */
  characterId: Id;
  characterName: string;
  novelId: Id;
  /** The sheet's working relations. */
  relations: readonly Relation[];
  changeRelations(change: (list: Relation[]) => Relation[]): void;
}

interface PersonData extends Record<string, unknown> {
  character: CharacterRow;
  current: boolean;
  dimmed: boolean;
}

interface Link {
  id: string;
  source: string;
  target: string;
  relation: GraphEdge;
  faded: boolean;
}

type PersonNode = Node<PersonData, 'person'>;

const PersonBadge = memo(function PersonBadge({ data }: NodeProps<PersonNode>) {
  const { character, current, dimmed } = data;
  return (
    <div className={`relation-node ${current ? 'is-current' : ''} ${dimmed ? 'canvas-dimmed' : ''}`} data-testid="relation-node">
      {current ? null : <Handle type="target" position={Position.Top} />}
      <div className="relation-portrait">
        {character.image ? <LocalImage src={character.image} alt="" /> : <UserRound size={40} aria-hidden />}
      </div>
      <span className="relation-name" title={character.name ?? undefined}>
        {character.name}
      </span>
      <Handle type="source" position={Position.Bottom} />
    </div>
  );
});

const ARROW_COLOR = '#475569';

// A smooth curve from the owner's bottom to the other's top; the label and its delete mark sit at its middle.
const route = (ends: LinkEnds) => getSmoothStepPath(ends);

const NODE_TYPES = { person: PersonBadge };

type Dialog = { kind: 'new'; owner: string; target: string } | { kind: 'edit'; relation: GraphEdge } | null;

function Graph({ characterId, characterName, novelId, relations, changeRelations }: RelationGraphProps) {
  const { openConfirmation } = useModals();
  const shell = useRef<HTMLDivElement>(null);
  const fullscreen = useElementFullscreen(shell);
  const [characters, setCharacters] = useState<CharacterRow[]>([]);
  const [loads, setLoads] = useState(0);
  const [search, setSearch] = useState('');
  const [focus, setFocusNode] = useState<string | null>(null);
  const [dialog, setDialog] = useState<Dialog>(null);
  const [linking, setLinking] = useState(false);
  const current = nodeIdOf(characterId);

  const reload = useCallback(() => setLoads((count) => count + 1), []);
  useEffect(() => {
    let live = true;
    loadNovelCharacters(novelId).then(
      (rows) => live && setCharacters(rows),
      (error: unknown) => console.error('Error loading the relation graph:', error),
    );
    return () => {
      live = false;
    };
  }, [novelId, loads]);

  const full = useMemo(() => buildRelationGraph(characters, characterId, relations), [characters, characterId, relations]);
  // Laid out over the whole graph, so a search does not move the nodes it keeps.
  // The graph is drawn once its layout has come back; until then the one before stays.
  const [laidOut, setLaidOut] = useState<{ graph: RelationGraphData; placed: ReadonlyMap<string, Point> }>(() => ({ graph: EMPTY_GRAPH, placed: new Map() }));
  useEffect(() => {
    let live = true;
    layOutOffThread(
      full.nodes.map((node) => node.id),
      full.edges,
      LAYOUT,
    ).then(
      (placed) => live && setLaidOut({ graph: full, placed }),
      (error: unknown) => console.error('Error laying out the relation graph:', error),
    );
    return () => {
      live = false;
    };
  }, [full]);
  const { placed } = laidOut;
  const shown = useMemo(() => searchGraph(laidOut.graph, search), [laidOut, search]);
  const focusView = useMemo(() => neighbourhoodFocus(focus, shown.edges), [focus, shown.edges]);

  const target = useMemo(() => ({ owner: '', currentId: characterId, novelId, changeWorking: changeRelations }), [characterId, novelId, changeRelations]);
  const change = useCallback(
    (owner: string, edit: (list: Relation[]) => Relation[]) =>
      changeOwnerRelations({ ...target, owner }, edit).then(reload, (error: unknown) => console.error('Error saving the relation:', error)),
    [target, reload],
  );
  const askDelete = useCallback(
    (relation: GraphEdge) =>
      openConfirmation({
        title: '¿Eliminar Relación?',
        message: `Se borrará de forma permanente el vínculo de ${relation.type ? `"${relation.type}"` : 'esta relación'}.`,
        confirmText: 'Sí, Borrar',
        cancelText: 'Cancelar',
        onConfirm: () => void change(relation.owner, (list) => withoutRelation(list, relation.targetId, relation.type)),
      }),
    [openConfirmation, change],
  );
  const edit = useCallback((relation: GraphEdge) => setDialog({ kind: 'edit', relation }), []);

  const built = useMemo<PersonNode[]>(
    () =>
      shown.nodes.map((node) => ({
        id: node.id,
        type: 'person',
        position: placed.get(node.id) ?? { x: 0, y: 0 },
        data: { character: node.character, current: node.current, dimmed: isDimmed(focusView.nodes, node.id) },
        ...(node.current ? CURRENT_BOX : OTHER_BOX),
      })),
    [shown.nodes, placed, focusView],
  );
  // Dragging moves a node in this view only; the next load lays it out again.
  const { nodes, onNodesChange } = useCanvasNodes(built);

  const links = useMemo<Link[]>(
    () => shown.edges.map((relation) => ({ id: relation.id, source: relation.source, target: relation.target, relation, faded: isDimmed(focusView.edges, relation.id) })),
    [shown.edges, focusView],
  );
  const closeUp = useLabelZoom();
  const arrow = useSvgId();
  const line = useCallback(
    (link: Link, path: string) => (
      <path
        className={link.relation.type === 'Romance' ? 'is-moving' : undefined}
        d={path}
        markerEnd={`url(#${arrow})`}
        style={{ stroke: relationColor(link.relation.type) }}
        data-testid="relation-line"
      />
    ),
    [arrow],
  );
  const label = useCallback(
    (link: Link, style: CSSProperties) => (
      <div className="canvas-edge-label nodrag nopan" style={style} data-testid="relation-edge">
        <button type="button" className="relation-edge-type" onClick={() => edit(link.relation)}>
          {link.relation.type}
        </button>
        <button type="button" aria-label="Eliminar relación" onClick={() => askDelete(link.relation)}>
          <X size={11} aria-hidden />
        </button>
      </div>
    ),
    [edit, askDelete],
  );

  const onConnect = (link: Connection) => {
    if (link.source !== link.target) setDialog({ kind: 'new', owner: link.source, target: link.target });
  };
  const saveDialog = (type: string, description: string) => {
    if (!dialog) return;
    if (dialog.kind === 'new') {
      void change(dialog.owner, (list) => withRelation(list, { targetId: dialog.target, type, description }));
    } else {
      const { owner, targetId, type: was } = dialog.relation;
      void change(owner, (list) => withEditedRelation(list, targetId, was, type, description));
    }
    setDialog(null);
  };

  const involved = shown.edges.filter((edge) => edge.source === current || edge.target === current).length;
  const others = characters.filter((character) => String(character.id) !== String(characterId));

  return (
    <div className="relation-map" ref={shell} data-testid="relation-graph">
      <aside className="relation-side glass">
        <div>
          <h3 className="relation-side-title">Filtros &amp; Búsqueda</h3>
          <p className="muted small">Mapa de Relaciones</p>
        </div>
        <div className="relation-stat">
          <span className="field-label">Vínculos Involucrados</span>
          <strong data-testid="relation-involved">{involved} Total</strong>
        </div>
        <label className="field-label relation-search-label">
          Buscar Entidad
          <span className="relation-search">
            <Search size={14} aria-hidden />
            <input className="field" placeholder="Nombre..." value={search} onChange={(event) => setSearch(event.target.value)} />
          </span>
        </label>
        <div>
          <span className="field-label">Leyenda de Vínculos</span>
          <ul className="relation-legend">
            {RELATION_TYPES.map((kind) => (
              <li key={kind.type}>
                <span className="connection-kind-dot" style={{ background: kind.color }} aria-hidden /> {kind.type}
              </li>
            ))}
          </ul>
        </div>
        <button type="button" className="button button-primary" onClick={() => setLinking(true)}>
          <UserPlus size={15} aria-hidden /> Agregar Relación
        </button>
        <div className="relation-counts muted small">
          <span data-testid="relation-node-count">{shown.nodes.length} Nodos</span>
          <span data-testid="relation-edge-count">{shown.edges.length} Enlaces</span>
        </div>
      </aside>
      <div className="canvas-shell relation-canvas">
        <CanvasFrame<PersonNode>
          nodes={nodes}
          nodeTypes={NODE_TYPES}
          onNodesChange={onNodesChange}
          onConnect={onConnect}
          onNodeClick={(_event, node) => setFocusNode(node.id)}
          onPaneClick={() => setFocusNode(null)}
          onlyRenderVisibleElements
          overlay={
            <ZoomControls
              className="relation-tools"
              before={[{ label: 'Auto-Organizar Jerarquía', icon: Workflow, run: reload }]}
              fullscreen={{ ...fullscreen, enterLabel: 'Pantalla Completa', leaveLabel: 'Salir de Pantalla Completa' }}
            />
          }
        >
          <LinkLayer
            links={links}
            route={route}
            line={line}
            label={closeUp ? label : undefined}
            defs={<ClosedArrow id={arrow} color={ARROW_COLOR} />}
            labelsNearView
          />
        </CanvasFrame>
      </div>
      {dialog ? (
        <ConnectionDialog
          title="Nueva Relación"
          typeLabel="Tipo de Relación"
          kinds={RELATION_TYPES}
          descriptionLabel="Descripción (Opcional)"
          descriptionPlaceholder="Ej: Hermanos separados..."
          initial={
            dialog.kind === 'edit'
              ? { type: dialog.relation.type, description: dialog.relation.description }
              : { type: DEFAULT_RELATION_TYPE, description: '' }
          }
          onSave={saveDialog}
          onClose={() => setDialog(null)}
        />
      ) : null}
      <LinkDialog
        open={linking}
        characterName={characterName}
        candidates={others}
        onClose={() => setLinking(false)}
        onConfirm={(targets, type, description) => {
          changeRelations((list) =>
            targets.reduce((held, target) => withRelation(held, { targetId: nodeIdOf(target.id ?? ''), type, description }), list),
          );
          setLinking(false);
          reload();
        }}
      />
    </div>
  );
}

/** The character sheet's "Relaciones": the novel's characters and who holds which tie to whom. */
export default function RelationGraphView(props: RelationGraphProps) {
  return (
    <CanvasProvider>
      <Graph {...props} />
    </CanvasProvider>
  );
}
