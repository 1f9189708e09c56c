import { useState } from 'react';
import Cropper, { type Area, type Point } from 'react-easy-crop';
import { DialogFrame } from '../../ui/dialogs/DialogFrame';

const PORTRAIT_ASPECT = 3 / 4;

interface CropDialogProps {
  image: string;
  /** Width ÷ height of the frame; the portrait's 3 : 4 unless given. */
  aspect?: number;
  title?: string;
  confirmText?: string;
  /** Receives the chosen area in pixels of the picture. */
  onConfirm(area: Area): void;
  onCancel(): void;
}

/** "Ajustar Imagen": choose the part of a picture (3 : 4 for a portrait) that is kept. */
export function CropDialog({ image, onConfirm, onCancel, aspect = PORTRAIT_ASPECT, title = 'Ajustar Imagen', confirmText = 'Guardar Recorte' }: CropDialogProps) {
  const [crop, setCrop] = useState<Point>({ x: 0, y: 0 });
  const [zoom, setZoom] = useState(1);
  const [area, setArea] = useState<Area | null>(null);

  return (
    <DialogFrame onClose={onCancel} className="dialog-wide cs-crop-dialog" testId="crop-dialog">
      {(titleId) => (
        <>
          <h2 id={titleId} className="dialog-title">
            {title}
          </h2>
          <div className="cs-crop-area">
            <Cropper
              image={image}
              crop={crop}
              zoom={zoom}
              aspect={aspect}
              onCropChange={setCrop}
              onZoomChange={setZoom}
              onCropComplete={(_, pixels) => setArea(pixels)}
            />
          </div>
          <label className="cs-field">
            <span className="cs-slider-head">
              <span className="field-label">Zoom</span>
              <span className="cs-slider-value">{zoom.toFixed(1)}</span>
            </span>
            <input
              type="range"
              min={1}
              max={3}
              step={0.1}
              value={zoom}
              onChange={(event) => setZoom(Number(event.target.value))}
            />
          </label>
          <div className="dialog-actions">
            <button type="button" className="button button-ghost" onClick={onCancel}>
              Cancelar
            </button>
            <button
              type="button"
              className="button button-primary"
              disabled={area === null}
              onClick={() => area && onConfirm(area)}
            >
              {confirmText}
            </button>
          </div>
        </>
      )}
    </DialogFrame>
  );
}
