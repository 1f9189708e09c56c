import { ImageIcon, ImagePlus, Images, Trash2, UserRound } from 'lucide-react';
import { useRef } from 'react';
import { useLocalImage } from '../../images/useLocalImage';
import { useModals } from '../../ui/services/ModalProvider';
import { readAsDataUrl } from '../../world/sheet/ImagePicker';
import { updateAt, withoutIndex } from '../lists';
import { storePortrait } from '../portrait';
import type { SheetEditing } from '../sheet/editing';
import type { GalleryEntry } from '../types';
import { galleryOf, newGalleryEntry } from './gallery';

/** "Galería Visual": design pictures of the character, kept in the profile and stored with the sheet. */
export function GallerySection({ editing }: { editing: SheetEditing }) {
  const { showToast } = useModals();
  const input = useRef<HTMLInputElement>(null);
  const entries = galleryOf(editing.profile);
  const setEntries = (change: (list: GalleryEntry[]) => GalleryEntry[]) =>
    editing.changeProfile((profile) => ({ ...profile, gallery: change(galleryOf(profile)) }));
  const choose = () => input.current?.click();

  const add = async (file: File | undefined) => {
    if (!file) return;
    try {
      // Stored like the portrait (same folder and name), but whole: no crop.
      const url = await storePortrait(editing.row, await readAsDataUrl(file));
      setEntries((list) => [...list, newGalleryEntry(url)]);
      showToast('Imagen añadida a la galería.', 'success');
    } catch (error) {
      console.error('Error uploading gallery image', error);
      showToast('Error al subir imagen.', 'error');
    }
  };

  const useAsProfile = (entry: GalleryEntry) => {
    editing.changeRow({ image: entry.url });
    showToast('Imagen de perfil actualizada.', 'success');
  };

  return (
    <section className="cs-panel glass gal-section" data-testid="gallery">
      <div className="gal-head">
        <div>
          <h3 className="cs-panel-title">
            <Images size={18} aria-hidden /> Galería de Diseño
          </h3>
          <p className="muted">Variaciones, ángulos y bocetos del personaje.</p>
        </div>
        <button type="button" className="button button-primary" onClick={choose}>
          <ImagePlus size={16} aria-hidden /> Añadir Diseño
        </button>
      </div>
      <input
        ref={input}
        type="file"
        accept="image/*"
        className="cs-visually-hidden"
        data-testid="gallery-file"
        onChange={(event) => {
          void add(event.target.files?.[0]);
          // The same file may be chosen again later.
          event.target.value = '';
        }}
      />
      {entries.length === 0 ? (
        <button type="button" className="gal-empty" onClick={choose}>
          <ImagePlus size={34} aria-hidden />
          <span>No hay variaciones visuales aún.</span>
          <span className="gal-empty-action">Subir primer diseño</span>
        </button>
      ) : (
        <div className="gal-grid">
          {entries.map((entry, index) => {
            const isProfile = Boolean(entry.url) && entry.url === editing.row.image;
            return (
              <article key={entry.id ?? index} className={`gal-card ${isProfile ? 'is-profile' : ''}`} data-testid="gallery-entry">
                <GalleryPicture reference={entry.url} title={entry.title} />
                <div className="gal-card-body">
                  <input
                    className="gal-title"
                    aria-label="Título del diseño"
                    placeholder="Título del diseño..."
                    value={entry.title ?? ''}
                    onChange={(event) => setEntries((list) => updateAt(list, index, { title: event.target.value }))}
                  />
                  <span className={`gal-status ${isProfile ? 'is-profile' : ''}`}>{isProfile ? 'Imagen de Perfil Actual' : 'Versión Alternativa'}</span>
                  <div className="gal-actions">
                    <button type="button" className="button button-ghost button-small" disabled={isProfile} onClick={() => useAsProfile(entry)}>
                      <UserRound size={14} aria-hidden /> Usar como perfil
                    </button>
                    <button
                      type="button"
                      className="icon-button"
                      aria-label="Eliminar diseño"
                      title="Eliminar diseño"
                      onClick={() => setEntries((list) => withoutIndex(list, index))}
                    >
                      <Trash2 size={16} />
                    </button>
                  </div>
                </div>
              </article>
            );
          })}
        </div>
      )}
    </section>
  );
}

/** A gallery picture, with a placeholder until its file has been read. */
function GalleryPicture({ reference, title }: { reference: string; title: string }) {
  const url = useLocalImage(reference);
  return (
    <div className="gal-picture">
      {url ? <img src={url} alt={title} /> : <ImageIcon size={30} aria-hidden className="gal-placeholder" />}
    </div>
  );
}
