import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useEffect } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { getDb } from '../store/db';
import { harnessAvailable, startHarness, type HostHarness } from '../test/hostHarness';
import { useModals } from './services/ModalProvider';
import { useNotifications } from './services/NotificationProvider';
import { ThemeProvider, useTheme } from './services/ThemeProvider';
import { renderApp } from '../test/renderApp';

type DialogService = ReturnType<typeof useModals>;

/** Renders the app and hands out its dialog service. */
function renderWithModals(): DialogService {
  let service: DialogService | undefined;
  function Grab() {
    service = useModals();
    return null;
  }
  renderApp('/settings', <Grab />);
  if (!service) throw new Error('no dialog service');
  return service;
}

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('hooks outside their providers', () => {
  it.each([
    ['useTheme', useTheme, 'useTheme must be used within a ThemeProvider'],
    ['useNotifications', useNotifications, 'useNotifications must be used within a NotificationProvider'],
    ['useModals', useModals, 'useModals must be used within a ModalProvider'],
  ])('%s fails with its message', (_name, hook, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    function Use() {
      hook();
      return null;
    }
    expect(() => render(<Use />)).toThrow(message);
  });
});

describe('dialog service', () => {
  it('shows a toast once while the same text is on screen, and removes it after its duration', () => {
    vi.useFakeTimers();
    const modals = renderWithModals();
    act(() => {
      modals.showToast('Guardado', 'success');
      modals.showToast('Guardado', 'success');
      modals.showToast('Otro aviso');
    });
    expect(screen.getAllByRole('status').map((toast) => toast.textContent)).toEqual(['Guardado', 'Otro aviso']);
    act(() => vi.advanceTimersByTime(3000));
    expect(screen.queryByText('Guardado')).toBeNull();
    act(() => modals.showToast('Guardado'));
    expect(screen.getByText('Guardado')).toBeTruthy();
  });

  it.each([
    ['0', null],
    ['-5', null],
    ['', null],
    ['12.5', null],
    ['1500', 1500],
  ])('the daily goal dialog with %j saves %j', (typed, saved) => {
    const modals = renderWithModals();
    const onSave = vi.fn();
    act(() => modals.openDailyGoalModal(1000, onSave));
    const dialog = screen.getByTestId('daily-goal-dialog');
    fireEvent.change(within(dialog).getByRole('spinbutton'), { target: { value: typed } });
    fireEvent.click(within(dialog).getByText('Establecer Meta'));
    if (saved === null) {
      expect(onSave).not.toHaveBeenCalled();
      expect(screen.queryByTestId('daily-goal-dialog')).not.toBeNull();
    } else {
      expect(onSave).toHaveBeenCalledWith(saved);
      expect(screen.queryByTestId('daily-goal-dialog')).toBeNull();
    }
  });

  it('highlights the preset equal to the field and puts a clicked preset into it', () => {
    const modals = renderWithModals();
    act(() => modals.openDailyGoalModal(500, vi.fn()));
    const dialog = screen.getByTestId('daily-goal-dialog');
    expect(within(dialog).getByText('500 palabras').className).toContain('is-active');
    fireEvent.click(within(dialog).getByText('2000 palabras'));
    expect((within(dialog).getByRole('spinbutton') as HTMLInputElement).value).toBe('2000');
    expect(within(dialog).getByText('500 palabras').className).not.toContain('is-active');
  });

  it('confirms an empty prompt as an empty text', () => {
    const modals = renderWithModals();
    const onConfirm = vi.fn();
    act(() => modals.openPrompt({ title: 'Nombre', description: 'Escribe', onConfirm }));
    fireEvent.click(within(screen.getByTestId('prompt-dialog')).getByText('Confirmar'));
    expect(onConfirm).toHaveBeenCalledWith('');
  });

  it('hands the chosen colour to onConfirmWithColor', () => {
    const modals = renderWithModals();
    const onConfirmWithColor = vi.fn();
    act(() =>
      modals.openPrompt({ title: 'Conexión', description: '', defaultValue: 'aliados', showColorOptions: true, onConfirmWithColor }),
    );
    const dialog = screen.getByTestId('prompt-dialog');
    fireEvent.click(within(dialog).getByLabelText('#10b981'));
    fireEvent.submit(within(dialog).getByRole('textbox'));
    expect(onConfirmWithColor).toHaveBeenCalledWith('aliados', '#10b981');
  });

  it('runs a confirmation only on its confirm button; opening again replaces it', () => {
    const modals = renderWithModals();
    const first = vi.fn();
    const second = vi.fn();
    act(() => modals.openConfirmation({ title: 'Uno', message: 'm', onConfirm: first }));
    act(() => modals.openConfirmation({ title: 'Dos', message: 'm', onConfirm: second, confirmText: 'Sí' }));
    const dialog = screen.getByTestId('confirmation-dialog');
    expect(within(dialog).getByText('Dos')).toBeTruthy();
    expect(within(dialog).getByText('Confirmación Requerida')).toBeTruthy();
    expect(dialog.className).toContain('tone-danger');
    fireEvent.click(within(dialog).getByText('Sí'));
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledOnce();
    expect(screen.queryByTestId('confirmation-dialog')).toBeNull();
  });

  it('closes a confirmation on the backdrop without running it', () => {
    const modals = renderWithModals();
    const onConfirm = vi.fn();
    act(() => modals.openConfirmation({ title: 'T', message: 'm', onConfirm, type: 'info' }));
    const dialog = screen.getByTestId('confirmation-dialog');
    expect(dialog.className).toContain('tone-neutral');
    fireEvent.mouseDown(dialog.parentElement as HTMLElement);
    expect(onConfirm).not.toHaveBeenCalled();
    expect(screen.queryByTestId('confirmation-dialog')).toBeNull();
  });
});

describe('opening notifications', () => {
  it('without the host adds the development notice, and again after clearing and changing screen', async () => {
    renderApp('/settings');
    const bell = screen.getByLabelText('Notificaciones');
    fireEvent.click(bell);
    expect(await screen.findByText('Modo Desarrollo')).toBeTruthy();
    fireEvent.click(screen.getByText('Limpiar todo'));
    expect(screen.getByText('No hay novedades')).toBeTruthy();
    fireEvent.click(screen.getByText('Personajes', { selector: '.nav-item span' }));
    fireEvent.click(screen.getByLabelText('Notificaciones'));
    expect(await screen.findByText('Modo Desarrollo')).toBeTruthy();
    expect(screen.getAllByText('Modo Desarrollo')).toHaveLength(1);
  });

  it('keeps "1.0.0-rc1" in the sidebar without the host', async () => {
    renderApp('/novela?id=1');
    expect(screen.getByText('Quillmere - v1.0.0-rc1')).toBeTruthy();
    expect(document.querySelector('.nav-item.is-active')).toBeNull();
  });
});

describe.skipIf(!harnessAvailable)('theme service with the database', () => {
  let harness: HostHarness;
  beforeAll(() => {
    harness = startHarness();
    harness.install();
  });
  afterAll(() => harness.close());
  beforeEach(() => document.documentElement.removeAttribute('style'));

  async function storedTheme(): Promise<string | null> {
    const db = await getDb();
    const [row] = (await db?.select<{ theme: string | null }>('SELECT theme FROM settings WHERE id = 1')) ?? [];
    return row?.theme ?? null;
  }

  async function setStoredTheme(theme: string): Promise<void> {
    await (await getDb())?.execute('UPDATE settings SET theme = $1 WHERE id = 1', [theme]);
  }

  const brandShown = () => document.documentElement.style.getPropertyValue('--brand');

  let service: ReturnType<typeof useTheme> | undefined;
  function Probe({ onReady }: { onReady?: () => void }) {
    service = useTheme();
    useEffect(() => onReady?.(), [onReady]);
    return <span data-testid="theme-name">{service.currentTheme.name}</span>;
  }

  it.each([
    ['dark', 'Vorn Azure', '#2196F3'],
    ['no-such-theme', 'Vorn Azure', '#2196F3'],
    ['solar-flare', 'Solar Flare', '#f59e0b'],
  ])('applies the stored theme %j as %s', async (stored, name, brand) => {
    await setStoredTheme(stored);
    render(
      <ThemeProvider>
        <Probe />
      </ThemeProvider>,
    );
    await vi.waitFor(() => expect(brandShown()).toBe(brand));
    expect(screen.getByTestId('theme-name').textContent).toBe(name);
    cleanup();
  });

  it('stores the id as given and shows the theme it resolves to', async () => {
    await setStoredTheme('jade-sanctuary');
    render(
      <ThemeProvider>
        <Probe />
      </ThemeProvider>,
    );
    await vi.waitFor(() => expect(brandShown()).toBe('#10b981'));
    act(() => service?.setTheme('unknown-id'));
    expect(screen.getByTestId('theme-name').textContent).toBe('Vorn Azure');
    expect(brandShown()).toBe('#2196F3');
    await vi.waitFor(async () => expect(await storedTheme()).toBe('unknown-id'));
    act(() => service?.setTheme('crimson-vanguard'));
    await vi.waitFor(async () => expect(await storedTheme()).toBe('crimson-vanguard'));
    cleanup();
  });
});

describe('theme service without the host', () => {
  it('leaves the base colours until a theme is chosen', async () => {
    document.documentElement.removeAttribute('style');
    renderApp('/settings?tab=visual');
    await act(async () => undefined);
    expect(document.documentElement.style.getPropertyValue('--brand')).toBe('');
    fireEvent.click(screen.getByText('Midnight Nebula'));
    expect(document.documentElement.style.getPropertyValue('--brand')).toBe('#a855f7');
  });
});
