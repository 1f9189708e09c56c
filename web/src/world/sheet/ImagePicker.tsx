import { useRef, useState, type ReactNode } from 'react';
import type { Area } from 'react-easy-crop';
import { CropDialog } from '../../characters/sheet/CropDialog';
import { cropImage } from '../../images/cropImage';
import { LocalImage } from '../../images/useLocalImage';

export function readAsDataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('Could not read the picture'));
    reader.readAsDataURL(file);
  });
}

interface ImagePickerProps {
  image: string | null | undefined;
  placeholder: ReactNode;
  cropTitle: string;
  aspect: number;
  /** Receives the cropped JPEG data URL; a failure is logged and the image stays. */
  onCropped(dataUrl: string): Promise<void> | void;
  className?: string;
  testId: string;
}

/** A picture box: choosing a file opens the crop dialog, whose JPEG is handed on. */
export function ImagePicker({ image, placeholder, cropTitle, aspect, onCropped, className, testId }: ImagePickerProps) {
  const input = useRef<HTMLInputElement>(null);
  const [chosen, setChosen] = useState<string | null>(null);

  const choose = async (file: File | undefined) => {
    if (!file) return;
    try {
      setChosen(await readAsDataUrl(file));
    } catch (error) {
      console.error('Error reading image', error);
    }
  };
  const confirm = async (area: Area) => {
    const picture = chosen;
    setChosen(null);
    if (!picture) return;
    try {
      const cropped = await cropImage(picture, area);
      if (!cropped) throw new Error('No drawing surface to crop the picture');
      await onCropped(cropped);
    } catch (error) {
      console.error('Error cropping image', error);
    }
  };

  return (
    <>
      <button type="button" className={`wb-image glass ${className ?? ''}`} data-testid={testId} onClick={() => input.current?.click()}>
        {image ? <LocalImage src={image} alt="" /> : <span className="wb-image-empty">{placeholder}</span>}
      </button>
      <input
        ref={input}
        type="file"
        accept="image/*"
        className="cs-visually-hidden"
        data-testid={`${testId}-file`}
        onChange={(event) => {
          void choose(event.target.files?.[0]);
          event.target.value = '';
        }}
      />
      {chosen ? (
        <CropDialog image={chosen} aspect={aspect} title={cropTitle} confirmText="Confirmar" onConfirm={(area) => void confirm(area)} onCancel={() => setChosen(null)} />
      ) : null}
    </>
  );
}
