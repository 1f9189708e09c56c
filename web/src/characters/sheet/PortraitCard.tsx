import { ImagePlus } from 'lucide-react';
import { useRef, useState } from 'react';
import type { Area } from 'react-easy-crop';
import { cropImage } from '../../images/cropImage';
import { LocalImage } from '../../images/useLocalImage';
import { useModals } from '../../ui/services/ModalProvider';
import { portraitColours, storePortrait } from '../portrait';
import { CropDialog } from './CropDialog';
import { changeGroup, type SheetEditing } from './editing';
import { Palette } from './Palette';

function readAsDataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('Could not read the picture'));
    reader.readAsDataURL(file);
  });
}

/** The 3 : 4 portrait of "Resumen": choosing, cropping and storing a picture, with the palette over it. */
export function PortraitCard({ editing }: { editing: SheetEditing }) {
  const { showToast } = useModals();
  const input = useRef<HTMLInputElement>(null);
  const [chosen, setChosen] = useState<string | null>(null);

  const choose = async (file: File | undefined) => {
    if (!file) return;
    try {
      setChosen(await readAsDataUrl(file));
    } catch (error) {
      console.error('Error saving image', error);
      showToast('Error al guardar la imagen.', 'error');
    }
  };

  const saveCrop = async (area: Area) => {
    const picture = chosen;
    setChosen(null);
    if (!picture) return;
    try {
      const cropped = await cropImage(picture, area);
      if (!cropped) throw new Error('No drawing surface to crop the picture');
      editing.changeRow({ image: await storePortrait(editing.row, cropped) });
      const colours = await portraitColours(cropped);
      // A picture of nothing but white or transparency suggests no colours; the palette stays.
      if (colours.length > 0) changeGroup(editing, 'visuals', { colors: colours });
    } catch (error) {
      console.error('Error saving image', error);
      showToast('Error al guardar la imagen.', 'error');
    }
  };

  return (
    <div className="cs-portrait-column">
      <button type="button" className="cs-portrait glass" data-testid="portrait" onClick={() => input.current?.click()}>
        {editing.row.image ? (
          <LocalImage src={editing.row.image} alt={editing.row.name ?? ''} />
        ) : (
          <span className="cs-portrait-empty">
            <ImagePlus size={30} aria-hidden />
            Inicializar Registro Visual
          </span>
        )}
      </button>
      <input
        ref={input}
        type="file"
        accept="image/*"
        className="cs-visually-hidden"
        data-testid="portrait-file"
        onChange={(event) => {
          void choose(event.target.files?.[0]);
          // The same file may be chosen again later.
          event.target.value = '';
        }}
      />
      <Palette editing={editing} />
      {chosen ? <CropDialog image={chosen} onConfirm={(area) => void saveCrop(area)} onCancel={() => setChosen(null)} /> : null}
    </div>
  );
}
