import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { unzipSync, strFromU8 } from 'fflate';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { mockStorage } from '../store/mockStorage';
import { renderApp } from '../test/renderApp';

// The export dialog of the library over the fallback store: its choices, and
// an export handed to the page as a download.

beforeEach(() => localStorage.clear());
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

/** Catches the downloads the page starts: the name and the bytes. */
function catchDownloads() {
  const downloads: Array<{ name: string; blob: Blob }> = [];
  const blobs = new Map<string, Blob>();
  URL.createObjectURL = (blob: Blob) => {
    const url = `blob:test/${blobs.size}`;
    blobs.set(url, blob as Blob);
    return url;
  };
  URL.revokeObjectURL = () => {};
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    downloads.push({ name: this.download, blob: blobs.get(this.href)! });
  });
  return downloads;
}

async function openExportOf(title: string) {
  renderApp('/novelas');
  // The accessible name has its white space collapsed.
  fireEvent.click(await screen.findByLabelText(`Opciones de ${title.replace(/\s+/g, ' ')}`));
  fireEvent.click(screen.getByText('Exportar'));
  return screen.getByTestId('export-dialog');
}

test('a novel without cover: the cover switch is off and disabled; EPUB hides the print sizes and keeps the choice', async () => {
  mockStorage.saveNovel({ title: 'Sin portada', categories: [], tags: [], status: 'active' });
  const dialog = await openExportOf('Sin portada');
  const cover = within(dialog).getByRole('switch', { name: /Incluir Portada del Proyecto/ }) as HTMLInputElement;
  expect([cover.checked, cover.disabled]).toEqual([false, true]);
  expect(within(dialog).getByText('No se ha definido una portada en la configuración.')).toBeTruthy();

  fireEvent.click(within(dialog).getByText('Formato Novela (6" x 9")'));
  expect(within(dialog).getByText('Ajusta márgenes y tipografía para impresión directa.')).toBeTruthy();
  fireEvent.click(within(dialog).getByText('E-Book'));
  expect(within(dialog).queryByTestId('export-sizes')).toBeNull();
  fireEvent.click(within(dialog).getByText('Word'));
  expect(within(dialog).getByText('Formato Novela (6" x 9")').getAttribute('aria-pressed')).toBe('true');
});

test('an EPUB export hands over the book, tells the writer and closes', async () => {
  const downloads = catchDownloads();
  const novel = mockStorage.saveNovel({ title: 'El  faro', categories: [], tags: [], status: 'active' });
  mockStorage.saveChapter({ novel_id: novel.id, title: 'Uno', content: '<p>Hola <em>mar</em></p>', order_index: 1 });
  const dialog = await openExportOf('El  faro');
  fireEvent.click(within(dialog).getByText('E-Book'));
  await act(async () => fireEvent.click(within(dialog).getByText('Comenzar Exportación')));

  // The writer's module loads on the first export.
  await screen.findByText('¡EPUB creado con éxito!', undefined, { timeout: 15_000 });
  await waitFor(() => expect(screen.queryByTestId('export-dialog')).toBeNull());
  expect(downloads.map((download) => download.name)).toEqual(['El_faro.epub']);
  const entries = unzipSync(new Uint8Array(await downloads[0]!.blob.arrayBuffer()));
  expect(strFromU8(entries['OEBPS/Text/chapter1.xhtml']!)).toContain('<p>Hola <em>mar</em></p>');
  expect(strFromU8(entries['OEBPS/content.opf']!)).toContain('<dc:creator opf:role="aut">Escritor Anónimo</dc:creator>');
});
