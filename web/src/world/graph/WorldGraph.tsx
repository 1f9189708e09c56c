import {
  getSmoothStepPath,
  Handle,
  Position,
  SelectionMode,
  useReactFlow,
  type Connection,
  type Node,
  type NodeChange,
  type NodeProps,
} from '@xyflow/react';
import { BookOpen, Box, Check, Clock, Filter, Flag, MapPin, Save, Sparkles, Trash2, Users, Workflow, type LucideIcon } from 'lucide-react';
import { memo, useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { CanvasFrame, CanvasProvider, ZoomControls } from '../../canvas/CanvasFrame';
import { fixedBox } from '../../canvas/fixedNodes';
import { isDimmed, neighbourhoodFocus } from '../../canvas/focus';
import type { Point } from '../../canvas/layout';
import { layOutOffThread } from '../../canvas/layoutOffThread';
import { LinkLayer, useLabelZoom, type LinkEnds } from '../../canvas/LinkLayer';
import { useCanvasNodes } from '../../canvas/useCanvasNodes';
import { useElementFullscreen } from '../../canvas/useElementFullscreen';
import { ConfirmationDialog } from '../../ui/dialogs/ConfirmationDialog';
import { PromptDialog } from '../../ui/dialogs/PromptDialog';
import { useModals } from '../../ui/services/ModalProvider';
import { sameId, type Id, type NovelRow } from '../sheet/records';
import {
  FILTER_ORDER,
  WORLD_LAYOUT,
  buildWorldEntities,
  isShown,
  keepUnsaved,
  kindInfo,
  loadWorldRelationships,
  newRelationshipId,
  placeNodes,
  storeWorldRelationships,
  withLoaded,
  type GraphLists,
  type WorldEntity,
  type WorldKind,
  type WorldRelationship,
} from './worldGraphData';
import './worldGraph.css';

const MIN_ZOOM = 0.05;
const SAVED_MARK_MS = 800;
const ARRANGE_FIT_DELAY_MS = 50;
const EDGE_COLOR = '#3b82f6';

// A card's size as worldGraph.css draws it, incoming handle on the left, outgoing on the right.
const CARD_BOX = fixedBox(WORLD_LAYOUT.nodeWidth, WORLD_LAYOUT.nodeHeight, [
  ['target', Position.Left],
  ['source', Position.Right],
]);

const KIND_ICONS: Record<WorldKind, LucideIcon> = { char: Users, loc: MapPin, fac: Flag, magic: Sparkles, time: Clock, item: Box };

export interface WorldGraphProps {
  activeNovelIds: readonly Id[];
  allNovels: readonly NovelRow[];
  lists: GraphLists;
}

interface EntityData extends Record<string, unknown> {
  entity: WorldEntity;
  dimmed: boolean;
}

interface Link {
  id: string;
  source: string;
  target: string;
  link: WorldRelationship;
  faded: boolean;
}

type EntityNode = Node<EntityData, 'entity'>;

const EntityCard = memo(function EntityCard({ data }: NodeProps<EntityNode>) {
  const { entity, dimmed } = data;
  const { label, color } = kindInfo(entity.kind);
  const Icon = KIND_ICONS[entity.kind];
  return (
    <div className={`wg-node ${dimmed ? 'canvas-dimmed wg-node-dimmed' : ''}`} style={{ borderColor: color }} data-testid="world-node">
      <Handle type="target" position={Position.Left} />
      <span className="wg-node-icon" style={{ color, background: `${color}26` }}>
        <Icon size={18} aria-hidden />
      </span>
      <span className="wg-node-text">
        <strong className="wg-node-name">{entity.label}</strong>
        <span className="wg-node-kind" style={{ color }}>
          {label}
        </span>
      </span>
      <Handle type="source" position={Position.Right} />
    </div>
  );
});

// A stepped path from the source's right side to the target's left side, its label in a chip at the middle.
const route = (ends: LinkEnds) => getSmoothStepPath({ ...ends, borderRadius: 0 });

const NODE_TYPES = { entity: EntityCard };

type Dialog = { kind: 'connect'; source: string; target: string } | { kind: 'delete'; link: WorldRelationship } | null;

function Graph({ activeNovelIds, allNovels, lists }: WorldGraphProps) {
  const { showToast } = useModals();
  const flow = useReactFlow();
  const shell = useRef<HTMLDivElement>(null);
  const fullscreen = useElementFullscreen(shell);
  const [mapNovels, setMapNovels] = useState<Id[]>(() => [...activeNovelIds]);
  const [kinds, setKinds] = useState<ReadonlySet<WorldKind>>(() => new Set(FILTER_ORDER));
  const [links, setLinks] = useState<WorldRelationship[]>([]);
  const [focus, setFocus] = useState<string | null>(null);
  const [dialog, setDialog] = useState<Dialog>(null);
  const [saving, setSaving] = useState<'idle' | 'busy' | 'done'>('idle');

  useEffect(() => {
    if (mapNovels.length === 0) return;
    let live = true;
    loadWorldRelationships(mapNovels).then(
      (rows) => live && setLinks((list) => withLoaded(list, rows)),
      (error: unknown) => console.error('Error loading world relationships:', error),
    );
    return () => {
      live = false;
    };
  }, [mapNovels]);

  const toggleNovel = (id: Id) => {
    setMapNovels((current) => (current.some((held) => sameId(held, id)) ? current.filter((held) => !sameId(held, id)) : [...current, id]));
    setLinks(keepUnsaved);
  };
  const toggleKind = (kind: WorldKind) =>
    setKinds((current) => {
      const next = new Set(current);
      if (!next.delete(kind)) next.add(kind);
      return next;
    });

  const entities = useMemo(() => buildWorldEntities(lists, activeNovelIds), [lists, activeNovelIds]);
  // Where each node is now, dragged or laid out; read whenever the nodes are built again.
  const positions = useRef(new Map<string, Point>());
  const [arranged, setArranged] = useState(0);
  const placed = useMemo(() => {
    positions.current = placeNodes(
      entities.map((entity) => entity.id),
      positions.current,
    );
    return positions.current;
    // `arranged` asks for the positions "Organizar Mapa" left in the ref.
  }, [entities, arranged]);

  const known = useMemo(() => new Set(entities.map((entity) => entity.id)), [entities]);
  const drawn = useMemo(() => links.filter((link) => known.has(link.source) && known.has(link.target)), [links, known]);
  const focusView = useMemo(() => neighbourhoodFocus(focus, links), [focus, links]);

  const built = useMemo<EntityNode[]>(
    () =>
      entities.map((entity) => ({
        id: entity.id,
        type: 'entity',
        position: positions.current.get(entity.id) ?? placed.get(entity.id) ?? { x: 0, y: 0 },
        hidden: !isShown(entity, kinds, mapNovels),
        data: { entity, dimmed: isDimmed(focusView.nodes, entity.id) },
        ...CARD_BOX,
      })),
    [entities, placed, kinds, mapNovels, focusView],
  );
  const canvas = useCanvasNodes(built);
  const forward = canvas.onNodesChange;
  const onNodesChange = useCallback(
    (changes: NodeChange<EntityNode>[]) => {
      for (const change of changes) {
        if (change.type === 'position' && change.position) positions.current.set(change.id, change.position);
      }
      forward(changes);
    },
    [forward],
  );

  // Far out, links are drawn solid and without their label chips (moving
  // dashes on hundreds of long links make every frame take seconds too).
  const closeUp = useLabelZoom();
  const askDelete = useCallback((link: WorldRelationship) => setDialog({ kind: 'delete', link }), []);
  const shownLinks = useMemo<Link[]>(
    () => drawn.map((link) => ({ id: link.id, source: link.source, target: link.target, link, faded: isDimmed(focusView.edges, link.id) })),
    [drawn, focusView],
  );
  const line = useCallback(
    (_link: Link, path: string) => <path className={closeUp ? 'is-moving' : undefined} d={path} style={{ stroke: EDGE_COLOR }} data-testid="world-line" />,
    [closeUp],
  );
  const label = useCallback(
    ({ link }: Link, style: CSSProperties) => (
      <div className="canvas-edge-label wg-edge-label nodrag nopan" style={style} data-testid="world-edge">
        <span>{link.label}</span>
        <button type="button" aria-label="Eliminar relación" onClick={() => askDelete(link)}>
          <Trash2 size={11} aria-hidden />
        </button>
      </div>
    ),
    [askDelete],
  );

  const arrange = () => {
    layOutOffThread(
      entities.map((entity) => entity.id),
      links,
      WORLD_LAYOUT,
    ).then(
      (placed) => {
        positions.current = placed;
        setArranged((count) => count + 1);
        setTimeout(() => void flow.fitView({ duration: 800 }), ARRANGE_FIT_DELAY_MS);
      },
      (error: unknown) => console.error('Error arranging the map:', error),
    );
  };

  const save = async () => {
    if (saving === 'busy' || mapNovels.length === 0) return;
    setSaving('busy');
    try {
      const stored = await storeWorldRelationships(mapNovels, links);
      // What was drawn meanwhile stays; what was stored now carries its novel.
      const filed = new Map(stored.map((link) => [link.id, link]));
      setLinks((current) => current.map((link) => filed.get(link.id) ?? link));
      setSaving('done');
      setTimeout(() => setSaving('idle'), SAVED_MARK_MS);
    } catch (error) {
      console.error('Save failed', error);
      showToast('No se pudieron guardar las relaciones', 'error');
      setSaving('idle');
    }
  };

  const onConnect = (connection: Connection) => {
    if (connection.source !== connection.target) setDialog({ kind: 'connect', source: connection.source, target: connection.target });
  };

  const shownNovels = allNovels.filter((novel) => activeNovelIds.some((id) => sameId(id, novel.id)));

  return (
    <div className="wg-map" ref={shell} data-testid="world-graph">
      <aside className="wg-side glass">
        <section>
          <h3 className="wg-side-title">
            <BookOpen size={15} aria-hidden /> Novelas en Mapa
          </h3>
          <div className="wg-toggles" data-testid="map-novels">
            {shownNovels.map((novel) => (
              <label key={String(novel.id)} className="switch-row">
                <span>{novel.title}</span>
                <input
                  type="checkbox"
                  className="switch"
                  checked={mapNovels.some((id) => sameId(id, novel.id))}
                  onChange={() => toggleNovel(novel.id)}
                />
              </label>
            ))}
          </div>
        </section>
        <section>
          <h3 className="wg-side-title">
            <Filter size={15} aria-hidden /> Filtros
          </h3>
          <div className="wg-toggles" data-testid="kind-filters">
            {FILTER_ORDER.map((kind) => {
              const { filter, color } = kindInfo(kind);
              return (
                <label key={kind} className="switch-row">
                  <span className="wg-filter-name">
                    <span className="connection-kind-dot" style={{ background: color }} aria-hidden /> {filter}
                  </span>
                  <input type="checkbox" className="switch" checked={kinds.has(kind)} onChange={() => toggleKind(kind)} />
                </label>
              );
            })}
          </div>
        </section>
        {focus !== null ? (
          <button type="button" className="button button-ghost" onClick={() => setFocus(null)}>
            Salir del Modo Enfoque
          </button>
        ) : null}
      </aside>
      <div className="canvas-shell wg-canvas">
        <CanvasFrame<EntityNode>
          nodes={canvas.nodes}
          nodeTypes={NODE_TYPES}
          onNodesChange={onNodesChange}
          onConnect={onConnect}
          onNodeClick={(_event, node) => setFocus((current) => (current === node.id ? null : node.id))}
          onPaneClick={() => setFocus(null)}
          minZoom={MIN_ZOOM}
          gridGap={24}
          selectionOnDrag
          selectionMode={SelectionMode.Partial}
          panOnDrag={[1, 2]}
          onlyRenderVisibleElements
          miniMapColor={(node) => kindInfo(node.data.entity.kind).color}
          overlay={
            <ZoomControls
              className="wg-tools"
              before={[{ label: 'Organizar Mapa', icon: Workflow, run: arrange }]}
              after={[
                {
                  label: 'Guardar Relaciones',
                  icon: saving === 'idle' ? Save : Check,
                  run: () => void save(),
                  disabled: mapNovels.length === 0,
                },
              ]}
              fullscreen={{ ...fullscreen, enterLabel: 'Pantalla Completa', leaveLabel: 'Salir de Pantalla Completa' }}
            />
          }
        >
          <LinkLayer links={shownLinks} route={route} line={line} label={closeUp ? label : undefined} labelsNearView />
        </CanvasFrame>
      </div>
      {/* Inside the graph's element, so they show in its full screen too. */}
      {dialog?.kind === 'connect' ? (
        <PromptDialog
          options={{
            title: 'Nueva Conexión',
            description: 'Vínculo del Lore',
            label: 'Concepto',
            defaultValue: 'Relación',
            placeholder: 'Ej: Aliado secreto...',
            onConfirm: (label) =>
              setLinks((list) => [...list, { id: newRelationshipId(list), source: dialog.source, target: dialog.target, label, novelId: null }]),
          }}
          onClose={() => setDialog(null)}
        />
      ) : null}
      {dialog?.kind === 'delete' ? (
        <ConfirmationDialog
          options={{
            type: 'danger',
            title: '¿Eliminar Relación?',
            message: `Borrar vínculo "${dialog.link.label}".`,
            confirmText: 'Borrar',
            cancelText: 'Volver',
            onConfirm: () => setLinks((list) => list.filter((link) => link.id !== dialog.link.id)),
          }}
          onClose={() => setDialog(null)}
        />
      ) : null}
    </div>
  );
}

/** The world's connection graph: its entities as nodes and the links drawn between them. */
export default function WorldGraphView(props: WorldGraphProps) {
  return (
    <CanvasProvider>
      <Graph {...props} />
    </CanvasProvider>
  );
}
