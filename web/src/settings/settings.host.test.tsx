import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { strToU8, zipSync } from 'fflate';
import { readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { getDb } from '../store/db';
import { secretServiceAvailable, startHarness, type HostHarness } from '../test/hostHarness';
import { renderApp } from '../test/renderApp';

// The settings screen against the real host harness, with a Secret Service
// in a private D-Bus session; one harness for the file, as the store keeps
// its connection for the run.

let harness: HostHarness;
beforeAll(async () => {
  if (!secretServiceAvailable) return;
  harness = startHarness({ secretService: true });
  harness.install();
  // Opened once before the screens, so no test waits for the schema steps.
  await getDb();
}, 60_000);
afterAll(() => harness?.close());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const button = (name: string) => screen.getByRole('button', { name });

async function database() {
  const db = await getDb();
  if (!db) throw new Error('expected the host database');
  return db;
}

async function settingsRow(): Promise<Record<string, unknown>> {
  const [row] = await (await database()).select<Record<string, unknown>>('SELECT * FROM settings WHERE id = 1');
  return row ?? {};
}

describe.skipIf(!secretServiceAvailable)('saving the settings', () => {
  it('keeps each provider\'s key in the form, stores it in the credential store and never in the row', async () => {
    await harness.invoke('plugin:credentials|set', { provider: 'claude', secret: 'sk-ant-viejo' });
    renderApp('/settings?tab=ai');
    const aiSwitch = await screen.findByRole('switch', undefined, { timeout: 10_000 });
    expect(screen.queryByText('Motor de IA')).toBeNull();
    fireEvent.click(aiSwitch);

    fireEvent.click(screen.getByRole('radio', { name: 'Gemini (Google)' }));
    const key = () => screen.getByLabelText('API KEY: ', { exact: false }) as HTMLInputElement;
    fireEvent.change(key(), { target: { value: 'AIza-nueva' } });
    fireEvent.click(screen.getByRole('radio', { name: 'Claude (Anthropic)' }));
    expect(key().value).toBe('sk-ant-viejo');
    fireEvent.change(key(), { target: { value: '' } });
    fireEvent.click(screen.getByRole('radio', { name: 'Gemini (Google)' }));
    expect(key().value).toBe('AIza-nueva');

    fireEvent.click(button('Guardar Ajustes'));
    await vi.waitFor(() => expect(screen.getByTestId('settings-banner').textContent).toContain('Perfil actualizado correctamente. Recargando...'));
    expect(await harness.invoke('plugin:credentials|get', { provider: 'gemini' })).toBe('AIza-nueva');
    expect(await harness.invoke('plugin:credentials|get', { provider: 'claude' })).toBeNull();
    expect(await settingsRow()).toMatchObject({
      ai_enabled: 1,
      ai_provider: 'gemini',
      ai_metadata: JSON.stringify({ openai: '', gemini: '', claude: '' }),
    });
  });

  it('says so when the row cannot be written, frees the buttons and leaves the row as it was', async () => {
    const db = await database();
    const before = await settingsRow();
    // The engine refuses the write, as a full disk or a locked file would.
    await db.execute("CREATE TRIGGER refuse_settings BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    renderApp('/settings');
    const name = (await screen.findByPlaceholderText('Ej. Berenice Olmar')) as HTMLInputElement;
    fireEvent.change(name, { target: { value: 'Otra' } });
    fireEvent.click(button('Guardar Cambios'));
    await waitFor(() => expect(screen.getByTestId('settings-banner').className).toContain('is-error'), { timeout: 10_000 });
    expect((button('Guardar Cambios') as HTMLButtonElement).disabled).toBe(false);
    await db.execute('DROP TRIGGER refuse_settings');
    expect(await settingsRow()).toEqual(before);
  });
});

describe.skipIf(!secretServiceAvailable)('the avatar', () => {
  const picture = () => new File([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], 'yo.png', { type: 'image/png' });
  const chooseAvatar = async () =>
    fireEvent.change(await screen.findByTestId('avatar-input', undefined, { timeout: 10_000 }), { target: { files: [picture()] } });

  it('is stored as a file and kept in the row only on save', async () => {
    renderApp('/settings');
    await chooseAvatar();
    await waitFor(() => expect(screen.getByTestId('settings-banner').textContent).toBe('Miniatura de avatar actualizada (Pulsa guardar para confirmar)'), {
      timeout: 10_000,
    });
    const stored = readdirSync(path.join(harness.documents, 'Quillmere', 'user'));
    expect(stored).toHaveLength(1);
    expect(await settingsRow()).toMatchObject({ avatar: null });
    fireEvent.click(button('Guardar Cambios'));
    await waitFor(async () => expect(await settingsRow()).toMatchObject({ avatar: path.join(harness.documents, 'Quillmere', 'user', stored[0]) }), {
      timeout: 10_000,
    });
  });

  it('reports a picture that cannot be stored', async () => {
    rmSync(path.join(harness.documents, 'Quillmere', 'user'), { recursive: true, force: true });
    writeFileSync(path.join(harness.documents, 'Quillmere', 'user'), 'no soy una carpeta');
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    renderApp('/settings');
    await chooseAvatar();
    await waitFor(() => expect(screen.getByTestId('settings-banner').textContent).toBe('Error al procesar imagen'), { timeout: 10_000 });
    rmSync(path.join(harness.documents, 'Quillmere', 'user'));
  });
});

describe.skipIf(!secretServiceAvailable)('restore from the screen', () => {
  const archive = (document: unknown) =>
    new File([zipSync({ 'database.json': strToU8(JSON.stringify(document)) }) as Uint8Array<ArrayBuffer>], 'copia.zip');

  async function chooseFile(file: File): Promise<void> {
    fireEvent.click(await screen.findByRole('button', { name: /Importar Backup/ }, { timeout: 10_000 }));
    const dialog = screen.getByTestId('confirmation-dialog');
    expect(within(dialog).getByText('Restaurar Copia de Seguridad')).toBeTruthy();
    const input = screen.getByTestId('restore-input') as HTMLInputElement;
    const picked = vi.spyOn(input, 'click').mockImplementation(() => undefined);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Sí, buscar archivo y restaurar' }));
    expect(picked).toHaveBeenCalled();
    fireEvent.change(input, { target: { files: [file] } });
  }

  it('refuses a damaged file with the error banner and frees the button', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    renderApp('/settings?tab=system');
    await chooseFile(new File(['no soy un zip'], 'copia.zip'));
    await waitFor(() => expect(screen.getByTestId('settings-banner').textContent).toContain('Error al restaurar. Archivo inválido.'));
    expect(screen.getByRole('button', { name: /Importar Backup/ }).hasAttribute('disabled')).toBe(false);
  });

  it('shows what the file holds before replacing the library, then replaces it', async () => {
    renderApp('/settings?tab=system');
    await chooseFile(
      archive({
        timestamp: '2026-01-02T03:04:05.000Z',
        novels: [{ id: 4, title: 'El faro' }, { id: 5, title: 'La isla' }],
        chapters: [
          { id: 1, novel_id: 4, word_count: 1200 },
          { id: 2, novel_id: 5, word_count: 34 },
        ],
        characters: [{ id: 1, novel_id: 4, name: 'Aria' }],
      }),
    );
    const preview = await screen.findByTestId('restore-preview', undefined, { timeout: 10_000 });
    expect(within(preview).getByTestId('preview-novels').textContent).toBe('2');
    expect(within(preview).getByTestId('preview-chapters').textContent).toBe('2');
    expect(within(preview).getByTestId('preview-characters').textContent).toBe('1');
    expect(within(preview).getByTestId('preview-words').textContent).toBe('1,234');
    expect(within(preview).getByTestId('preview-titles').textContent).toBe('El faroLa isla');
    expect(preview.textContent).toContain('Documentos/Quillmere/backups');
    expect(await (await database()).select('SELECT * FROM novels')).toEqual([]);

    fireEvent.click(within(preview).getByRole('button', { name: 'Restaurar este respaldo' }));
    await vi.waitFor(() => expect(screen.getByTestId('settings-banner').textContent).toContain('Backup restaurado. Recargando sistema...'), {
      timeout: 10_000,
    });
    expect(await (await database()).select('SELECT id, title FROM novels ORDER BY id')).toEqual([
      { id: 4, title: 'El faro' },
      { id: 5, title: 'La isla' },
    ]);
  });
});

