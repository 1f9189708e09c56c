import { ImagePlus, MapPin, Minus, Plus, RotateCcw } from 'lucide-react';
import { useRef, useState, type PointerEvent } from 'react';
import { useLocalImage } from '../../images/useLocalImage';
import { readAsDataUrl } from '../sheet/ImagePicker';
import { ZOOM_STEP, clampZoom, mapPoint, type MapView } from './locations';

interface WorldMapProps {
  /** The stored map of the world, a path below Documents or a data URL. */
  stored: string | null;
  pin: { x: number; y: number } | null;
  onPin(point: { x: number; y: number }): void;
  /** Stores a chosen map; the map is shown from its data URL meanwhile. */
  onUpload(dataUrl: string): Promise<void>;
}

const DRAG_CLEAR_MS = 50;

/** "Cartografía Activa": the world map with zoom, pan and the location's pin. */
export function WorldMap({ stored, pin, onPin, onUpload }: WorldMapProps) {
  const storedUrl = useLocalImage(stored);
  const [uploaded, setUploaded] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [view, setView] = useState<MapView>({ zoom: 1, pan: { x: 0, y: 0 } });
  const [pointer, setPointer] = useState({ x: 0, y: 0 });
  const box = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const press = useRef<{ x: number; y: number } | null>(null);
  const dragged = useRef(false);
  const image = uploaded ?? storedUrl;

  const choose = async (file: File | undefined) => {
    if (!file) return;
    setBusy(true);
    try {
      const dataUrl = await readAsDataUrl(file);
      setUploaded(dataUrl);
      await onUpload(dataUrl);
    } catch (error) {
      console.error('Error uploading world map', error);
    } finally {
      setBusy(false);
    }
  };

  const rect = () => box.current?.getBoundingClientRect();
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const bounds = rect();
    if (bounds) setPointer({ x: ((event.clientX - bounds.left) / bounds.width) * 100, y: ((event.clientY - bounds.top) / bounds.height) * 100 });
    if (!press.current) return;
    const [dx, dy] = [event.clientX - press.current.x, event.clientY - press.current.y];
    if (dx === 0 && dy === 0) return;
    press.current = { x: event.clientX, y: event.clientY };
    dragged.current = true;
    setView((current) => ({ ...current, pan: { x: current.pan.x + dx, y: current.pan.y + dy } }));
  };
  const onPointerUp = () => {
    press.current = null;
    // The click that follows a drag's release must not pin.
    setTimeout(() => {
      dragged.current = false;
    }, DRAG_CLEAR_MS);
  };
  const onClick = (event: React.MouseEvent<HTMLDivElement>) => {
    const bounds = rect();
    if (dragged.current || !bounds) return;
    onPin(mapPoint({ x: event.clientX, y: event.clientY }, bounds, view));
  };
  const zoomBy = (step: number) => setView((current) => ({ ...current, zoom: clampZoom(current.zoom + step) }));

  const fileInput = (
    <input
      ref={input}
      type="file"
      accept="image/*"
      className="cs-visually-hidden"
      data-testid="world-map-file"
      onChange={(event) => {
        void choose(event.target.files?.[0]);
        event.target.value = '';
      }}
    />
  );

  return (
    <section className="cs-panel glass" data-testid="world-map">
      <h3 className="cs-panel-title">
        <MapPin size={16} aria-hidden /> Cartografía Activa
      </h3>
      {fileInput}
      {image ? (
        <div
          ref={box}
          className="wb-map"
          data-testid="world-map-box"
          onPointerDown={(event) => {
            press.current = { x: event.clientX, y: event.clientY };
          }}
          onPointerMove={onPointerMove}
          onPointerUp={onPointerUp}
          onPointerLeave={() => {
            press.current = null;
          }}
          onClick={onClick}
        >
          <div className="wb-map-layer" style={{ transform: `translate(${view.pan.x}px, ${view.pan.y}px) scale(${view.zoom})` }}>
            <img src={image} alt="Mapa del mundo" draggable={false} />
            {pin && pin.x !== 0 ? (
              <span
                className="wb-pin"
                data-testid="map-pin"
                style={{ left: `${pin.x}%`, top: `${pin.y}%`, transform: `translate(-50%, -100%) scale(${1 / (0.8 * view.zoom)})` }}
              >
                <MapPin size={28} aria-hidden />
              </span>
            ) : null}
          </div>
          <div className="wb-map-tools" onClick={(event) => event.stopPropagation()} onPointerDown={(event) => event.stopPropagation()}>
            <button type="button" className="icon-button" aria-label="Acercar" onClick={() => zoomBy(ZOOM_STEP)}>
              <Plus size={16} />
            </button>
            <button type="button" className="icon-button" aria-label="Alejar" onClick={() => zoomBy(-ZOOM_STEP)}>
              <Minus size={16} />
            </button>
            <button type="button" className="icon-button" aria-label="Restablecer vista" onClick={() => setView({ zoom: 1, pan: { x: 0, y: 0 } })}>
              <RotateCcw size={16} />
            </button>
            <button type="button" className="icon-button" title="Cambiar Mapa" aria-label="Cambiar Mapa" onClick={() => input.current?.click()}>
              <ImagePlus size={16} />
            </button>
          </div>
          <div className="wb-map-readout">
            Coordenadas X/Y {Math.round(pointer.x)} : {Math.round(pointer.y)} · Zoom {Math.round(view.zoom * 100)}%
          </div>
        </div>
      ) : (
        <div className="wb-map wb-map-empty">
          <strong>Sin Mapa de Referencia</strong>
          <p className="muted small">Sube una imagen de tu mundo o región para empezar a posicionar tus ubicaciones de forma interactiva.</p>
          <button type="button" className="button button-primary" disabled={busy} onClick={() => input.current?.click()}>
            {busy ? 'Subiendo...' : 'Subir Mapa del Mundo'}
          </button>
        </div>
      )}
    </section>
  );
}
