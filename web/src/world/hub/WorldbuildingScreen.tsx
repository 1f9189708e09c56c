import {
  ArrowLeft,
  BookOpen,
  Box,
  Clock,
  Flag,
  Globe2,
  Leaf,
  MapPin,
  Network,
  Plus,
  Search,
  Sparkles,
  Theater,
  Users,
  type LucideIcon,
} from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { CastPanel } from '../../characters/CastPanel';
import { LocalImage } from '../../images/useLocalImage';
import { PageLayout } from '../../ui/layout/PageLayout';
import { useModals } from '../../ui/services/ModalProvider';
import { BestiaryPage } from '../bestiary/BestiaryPage';
import { FactionsPage } from '../factions/FactionsPage';
import { WorldGraphPage } from '../graph/LazyWorldGraph';
import { ItemsPage } from '../items/ItemsPage';
import { CulturesPage, MagicPage } from '../magic/LorePages';
import { LocationsPage } from '../locations/LocationsPage';
import { loadNovels } from '../sheet/entityStore';
import { sameId, type Id, type NovelRow } from '../sheet/records';
import { TimelinePage } from '../timeline/TimelinePage';
import {
  EMPTY_WORLD_LISTS,
  buildWorlds,
  filterWorlds,
  loadWorldLists,
  novelCountLabel,
  runSagaSync,
  toggleActive,
  type World,
  type WorldLists,
} from './worlds';
import '../world.css';

type ModuleId = 'characters' | 'locations' | 'items' | 'factions' | 'history' | 'magic' | 'cultures' | 'bestiary' | 'map';
type View = 'novels' | 'index' | ModuleId;

const MODULES: readonly (readonly [ModuleId, string, string, LucideIcon])[] = [
  ['characters', 'Personajes y Elenco', 'Gestiona a todos los protagonistas, secundarios y extras de tu universo.', Users],
  ['locations', 'Geografía y Ubicaciones', 'Gestiona mapas, regiones, ciudades y lugares importantes de tu mundo.', MapPin],
  ['items', 'Objetos y Artefactos', 'Cataloga objetos mágicos, tecnología, armas y reliquias.', Box],
  ['factions', 'Facciones y Organizaciones', 'Gestiona gremios, corporaciones, ejércitos y grupos políticos.', Flag],
  ['history', 'Cronología e Historia', 'Líneas de tiempo, eventos históricos y eras de tu universo.', Clock],
  ['magic', 'Sistemas de Magia', 'Reglas, hechizos, limitaciones y fuentes de poder.', Sparkles],
  ['cultures', 'Culturas y Religiones', 'Sociedades, creencias, tradiciones y estructuras políticas.', Theater],
  ['bestiary', 'Bestiario y Flora', 'Criaturas, monstruos, plantas y vida salvaje.', Leaf],
  ['map', 'Grafo de Conexiones', 'Visualiza la red de relaciones entre todos los elementos de tu mundo.', Network],
];

/** The world encyclopedia: worlds, the module index with its connectivity panel, and the module pages. */
export function WorldbuildingScreen() {
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const { showToast } = useModals();
  const [novels, setNovels] = useState<NovelRow[]>([]);
  const [worlds, setWorlds] = useState<World[]>([]);
  const [activeWorld, setActiveWorld] = useState<World | null>(null);
  const [active, setActive] = useState<Id[]>([]);
  const [view, setView] = useState<View>('novels');
  const [lists, setLists] = useState<WorldLists>(EMPTY_WORLD_LISTS);
  const [search, setSearch] = useState('');
  const [syncing, setSyncing] = useState(false);
  const latestActive = useRef<Id[]>([]);

  const reloadLists = useCallback(async (ids: readonly Id[]) => {
    try {
      const loaded = await loadWorldLists(ids);
      // A reload for an older active list must not replace a newer one's.
      if (loaded && JSON.stringify(ids) === JSON.stringify(latestActive.current)) setLists(loaded);
    } catch (error) {
      console.error('Failed to load world data', error);
    }
  }, []);

  const changeActive = (ids: Id[]) => {
    latestActive.current = ids;
    setActive(ids);
  };

  const openWorld = useCallback(
    (world: World) => {
      const ids = world.novels.map((novel) => novel.id);
      setActiveWorld(world);
      latestActive.current = ids;
      setActive(ids);
      setView('index');
      void reloadLists(ids);
    },
    [reloadLists],
  );

  const wanted = params.get('novelId');
  useEffect(() => {
    let current = true;
    loadNovels().then(
      (rows) => {
        if (!current) return;
        const built = buildWorlds(rows);
        setNovels(rows);
        setWorlds(built);
        const target = wanted ? built.find((world) => world.novels.some((novel) => sameId(novel.id, wanted))) : undefined;
        if (target) openWorld(target);
      },
      (error: unknown) => console.error('Failed to load novels', error),
    );
    return () => {
      current = false;
    };
  }, [wanted, openWorld]);

  const toggleNovel = async (novel: Id) => {
    if (!activeWorld || syncing) return;
    const before = active;
    const { active: next, tick } = toggleActive(active, novel);
    changeActive(next);
    setSyncing(true);
    try {
      await runSagaSync(
        activeWorld.novels.map((entry) => entry.id),
        novel,
        tick,
      );
    } catch (error) {
      // Nothing was written: the panel goes back to what the rows say.
      console.error('Error syncing saga', error);
      changeActive(before);
      showToast('Error al sincronizar la saga', 'error');
      return;
    } finally {
      setSyncing(false);
    }
    await reloadLists(next);
  };

  const backToGallery = () => {
    setActiveWorld(null);
    changeActive([]);
    setLists(EMPTY_WORLD_LISTS);
    setView('novels');
  };
  const backToIndex = () => setView('index');
  // Each page's pickers read the world lists; what another page stored since
  // the last reload must be there to choose.
  const openModule = (module: ModuleId) => {
    setView(module);
    void reloadLists(active);
  };
  const pageProps = { novelId: active[0], activeNovelIds: active, allNovels: novels, onBack: backToIndex };

  const modulePage = (module: ModuleId) => {
    if (active.length === 0) return null;
    switch (module) {
      case 'characters':
        return (
          <CastPanel
            {...pageProps}
            novelId={active[0]}
            allLocations={lists.locations}
            allFactions={lists.factions}
            allMagicSystems={lists.magicSystems}
            allCultures={lists.cultures}
            allItems={lists.items}
          />
        );
      case 'locations':
        return (
          <LocationsPage
            {...pageProps}
            cultures={lists.cultures}
            factions={lists.factions}
            characters={lists.characters}
            events={lists.events}
            onDataUpdate={() => reloadLists(active)}
          />
        );
      case 'factions':
        return (
          <FactionsPage
            {...pageProps}
            locations={lists.locations}
            characters={lists.characters}
            items={lists.items}
            loadData={() => reloadLists(active)}
          />
        );
      case 'items':
        return <ItemsPage {...pageProps} factions={lists.factions} locations={lists.locations} />;
      case 'bestiary':
        return <BestiaryPage {...pageProps} locations={lists.locations} />;
      case 'magic':
        return <MagicPage {...pageProps} cultures={lists.cultures} />;
      case 'cultures':
        return <CulturesPage {...pageProps} locations={lists.locations} magicSystems={lists.magicSystems} />;
      case 'history':
        return <TimelinePage {...pageProps} locations={lists.locations} factions={lists.factions} characters={lists.characters} />;
      case 'map':
        return <WorldGraphPage activeNovelIds={active} allNovels={novels} lists={lists} onBack={backToIndex} />;
    }
  };

  return (
    <PageLayout>
      <div className="wb-screen" data-testid="worldbuilding">
        {view === 'novels' ? (
          <WorldGallery worlds={filterWorlds(worlds, search)} search={search} onSearch={setSearch} onOpen={openWorld} onCreate={() => void navigate('/novelas')} />
        ) : null}
        {view === 'index' && activeWorld ? (
          <ModuleIndex world={activeWorld} active={active} busy={syncing} onToggle={(id) => void toggleNovel(id)} onBack={backToGallery} onModule={openModule} />
        ) : null}
        {view !== 'novels' && view !== 'index' ? modulePage(view) : null}
      </div>
    </PageLayout>
  );
}

interface WorldGalleryProps {
  worlds: readonly World[];
  search: string;
  onSearch(text: string): void;
  onOpen(world: World): void;
  onCreate(): void;
}

function WorldGallery({ worlds, search, onSearch, onOpen, onCreate }: WorldGalleryProps) {
  return (
    <section data-testid="world-gallery">
      <div className="screen-head">
        <div>
          <h1 className="screen-title">Enciclopedias de Mundos</h1>
          <p className="muted">
            Gestiona el lore de tus sagas y universos. Los elementos creados en un mundo pueden compartirse automáticamente entre todos sus libros.
          </p>
        </div>
        <label className="search">
          <Search size={16} aria-hidden />
          <input aria-label="Buscar mundo o saga" placeholder="Buscar mundo o saga..." value={search} onChange={(event) => onSearch(event.target.value)} />
        </label>
      </div>
      <div className="wb-world-grid">
        {worlds.map((world) => (
          <button key={world.key} type="button" className="wb-world-card glass" data-testid="world-card" onClick={() => onOpen(world)}>
            <span className="wb-world-image">
              {world.image ? <LocalImage src={world.image} alt="" /> : <Globe2 size={48} aria-hidden />}
            </span>
            <span className="badge">{novelCountLabel(world.novels.length)}</span>
            <span className="wb-world-kind">{world.isSaga ? 'Saga' : 'Mundo Independiente'}</span>
            <span className="card-title">{world.name}</span>
            <span className="wb-world-hover">Gestionar Mundo</span>
          </button>
        ))}
        <button type="button" className="wb-world-card wb-world-new glass" onClick={onCreate}>
          <Plus size={36} aria-hidden />
          <span className="card-title">Crear Nueva Novela</span>
        </button>
      </div>
    </section>
  );
}

interface ModuleIndexProps {
  world: World;
  active: readonly Id[];
  busy: boolean;
  onToggle(novel: Id): void;
  onBack(): void;
  onModule(module: ModuleId): void;
}

function ModuleIndex({ world, active, busy, onToggle, onBack, onModule }: ModuleIndexProps) {
  return (
    <section data-testid="module-index">
      <button type="button" className="link-button" onClick={onBack}>
        <ArrowLeft size={16} aria-hidden /> VOLVER
      </button>
      <div className="screen-head">
        <div>
          <h1 className="screen-title">Enciclopedia del Mundo</h1>
          <p className="muted">
            Construye los cimientos de tu universo. Desde la geografía hasta la mitología, organiza cada aspecto que da vida a tu historia.
          </p>
        </div>
      </div>
      <section className="cs-panel glass wb-connectivity" data-testid="connectivity" aria-busy={busy}>
        <div className="wb-connectivity-head">
          <div>
            <h2 className="cs-panel-title">
              <BookOpen size={16} aria-hidden /> Conectividad de Proyectos
            </h2>
            <p className="muted small">Selecciona los libros que sincronizarán esta enciclopedia</p>
          </div>
          <span className="badge badge-brand">Sincronización Inteligente de Saga</span>
        </div>
        <div className="wb-book-grid">
          {world.novels.map((novel) => {
            const on = active.some((id) => sameId(id, novel.id));
            return (
              <label key={String(novel.id)} className={`wb-book glass ${on ? 'is-on' : ''}`} data-testid="book-toggle">
                <input type="checkbox" checked={on} disabled={busy} onChange={() => onToggle(novel.id)} />
                <span className="wb-book-title">{novel.title}</span>
                <span className="wb-book-state">{on ? 'Enlazado' : 'Desconectado'}</span>
              </label>
            );
          })}
        </div>
      </section>
      <div className="wb-module-grid">
        {MODULES.map(([id, title, description, Icon]) => (
          <button key={id} type="button" className="wb-module-card glass" data-testid={`module-${id}`} onClick={() => onModule(id)}>
            <Icon size={28} aria-hidden />
            <span className="card-title">{title}</span>
            <span className="muted small">{description}</span>
            <span className="wb-explore">Explorar</span>
          </button>
        ))}
      </div>
    </section>
  );
}
