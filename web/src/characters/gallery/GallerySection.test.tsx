import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { Database } from '../../store/db';
import { harnessAvailable, installAndOpenDb, startHarness, type HostHarness } from '../../test/hostHarness';
import { renderApp } from '../../test/renderApp';

// The design gallery inside the character sheet, with pictures stored by the
// real file service of the host harness.

const PNG = Uint8Array.from(
  atob('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=='),
  (char) => char.charCodeAt(0),
);

describe.skipIf(!harnessAvailable)('the design gallery', () => {
  let harness: HostHarness;
  let db: Database;
  let folder: string;
  beforeAll(async () => {
    harness = startHarness();
    db = await installAndOpenDb(harness);
    folder = path.join(harness.documents, 'Quillmere', 'novels', '1', 'characters');
    await db.execute("INSERT INTO novels (id, title) VALUES (1, 'Norte')");
    await db.execute("INSERT INTO characters (id, novel_id, name, metadata) VALUES (7, 1, 'Kael', '{}')");
    // jsdom has no object addresses for file contents; each picture read gets a made-up one.
    let count = 0;
    URL.createObjectURL = () => `blob:quillmere/${++count}`;
    URL.revokeObjectURL = () => undefined;
  }, 60_000);
  afterAll(() => harness?.close());
  afterEach(cleanup);

  const sheet = () => screen.getByTestId('character-sheet');
  const gallery = () => within(sheet()).getByTestId('gallery');
  const openGallery = async () => {
    renderApp('/personajes');
    fireEvent.click(await screen.findByText('Kael'));
    fireEvent.click(within(sheet()).getByRole('button', { name: 'Galería Visual' }));
  };
  const upload = () =>
    fireEvent.change(within(gallery()).getByTestId('gallery-file'), { target: { files: [new File([PNG], 'boceto.png', { type: 'image/png' })] } });

  it('stores a picture as a file, names it, makes it the portrait and drops it from the list, keeping the file', async () => {
    await openGallery();
    expect(within(gallery()).getByText('No hay variaciones visuales aún.')).toBeTruthy();
    upload();
    await screen.findByText('Imagen añadida a la galería.');
    const [file] = readdirSync(folder);
    expect(file).toMatch(/^7_\d+\.png$/);
    const entry = () => within(gallery()).getByTestId('gallery-entry');
    expect(within(entry()).getByText('Versión Alternativa')).toBeTruthy();
    await waitFor(() => expect(within(entry()).getByRole('img').getAttribute('src')).toMatch(/^blob:/));
    fireEvent.change(within(entry()).getByLabelText('Título del diseño'), { target: { value: 'Armadura de gala' } });
    fireEvent.click(within(entry()).getByRole('button', { name: 'Usar como perfil' }));
    await screen.findByText('Imagen de perfil actualizada.');
    expect(within(entry()).getByText('Imagen de Perfil Actual')).toBeTruthy();

    fireEvent.click(within(sheet()).getByRole('button', { name: /Guardar$/ }));
    await waitFor(() => expect(screen.queryByTestId('character-sheet')).toBeNull());
    const stored = async () => (await db.select<{ image: string; metadata: string }>('SELECT image, metadata FROM characters WHERE id = 7'))[0];
    const saved = await stored();
    expect(saved?.image).toBe(path.join(folder, file ?? ''));
    expect(JSON.parse(saved?.metadata ?? '{}').gallery).toEqual([
      { id: expect.stringMatching(/^gal_\d+$/), url: saved?.image, title: 'Armadura de gala', description: '' },
    ]);

    fireEvent.click(await screen.findByText('Kael'));
    fireEvent.click(within(sheet()).getByRole('button', { name: 'Galería Visual' }));
    fireEvent.click(within(gallery()).getByRole('button', { name: 'Eliminar diseño' }));
    expect(within(gallery()).queryByTestId('gallery-entry')).toBeNull();
    expect(existsSync(path.join(folder, file ?? ''))).toBe(true);
  }, 60_000);

  it('says so and adds nothing when the picture cannot be stored', async () => {
    // A file where the pictures' folder should be: the write is refused.
    rmSync(folder, { recursive: true });
    mkdirSync(path.dirname(folder), { recursive: true });
    writeFileSync(folder, 'no soy una carpeta');
    await db.execute("UPDATE characters SET metadata = '{}' WHERE id = 7");
    await openGallery();
    upload();
    await screen.findByText('Error al subir imagen.');
    expect(within(gallery()).queryByTestId('gallery-entry')).toBeNull();
    expect(within(gallery()).getByText('Subir primer diseño')).toBeTruthy();
  }, 60_000);
});
