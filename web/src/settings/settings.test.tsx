import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { UpdateDownloadEvent } from '../store/hostCommands';
import { renderApp } from '../test/renderApp';
import { UpdatePanel, nextProgress, progressPercent, type DownloadProgress } from './UpdatePanel';

// The screen without the host (the fallback store), and the update panel.

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  localStorage.clear();
});

const tab = (name: string) => screen.getByRole('tab', { name });

describe('tabs', () => {
  it.each([
    ['/settings', 'Perfil', 'Información Básica'],
    ['/settings?tab=system', 'Sistema y Datos', 'Crear Respaldo'],
    ['/settings?tab=ai', 'Laboratorio IA', 'Asistencia por Inteligencia Artificial'],
    ['/settings?tab=visual', 'Aspecto Visual', 'Tema del Sistema'],
  ])('%s opens on "%s"', async (path, label, heading) => {
    renderApp(path);
    expect(await screen.findByText(heading)).toBeTruthy();
    expect(tab(label).getAttribute('aria-selected')).toBe('true');
    expect(screen.queryAllByRole('tab', { selected: true })).toHaveLength(1);
  });

  it('shows the theme tiles with no tab marked for an unknown value, and follows a click', async () => {
    renderApp('/settings?tab=otra');
    expect(await screen.findByText('Tema del Sistema')).toBeTruthy();
    expect(screen.queryAllByRole('tab', { selected: true })).toHaveLength(0);
    fireEvent.click(tab('Laboratorio IA'));
    expect(screen.getByTestId('location').textContent).toBe('/settings?tab=ai');
    expect(screen.getByText('Asistencia por Inteligencia Artificial')).toBeTruthy();
  });
});

describe('update progress', () => {
  const run = (events: UpdateDownloadEvent[]) => {
    const shown: Array<number | null> = [];
    events.reduce<DownloadProgress>((progress, event) => {
      const next = nextProgress(progress, event);
      shown.push(progressPercent(next));
      return next;
    }, { received: 0, total: null });
    return shown;
  };
  const chunks = (count: number): UpdateDownloadEvent[] =>
    Array.from({ length: count }, () => ({ event: 'Progress', data: { chunkLength: 1_000_000 } }));

  it.each([
    ['a size announced', { contentLength: 4_000_000 }, [0, 25, 50, 75, 100, 100]],
    ['no size announced', {}, [null, null, null, null, null, 100]],
    ['a size of 0', { contentLength: 0 }, [null, null, null, null, null, 100]],
  ])('with %s shows %j', (_name, data, expected) => {
    expect(run([{ event: 'Started', data }, ...chunks(4), { event: 'Finished' }])).toEqual(expected);
  });
});

describe('update panel against the host contract', () => {
  // The page's side of the updater: answers as the host answers, through the same bridge shape.
  function installUpdaterHost(check: () => Promise<unknown>) {
    let deliver: ((message: unknown) => void) | undefined;
    let finish: (() => void) | undefined;
    window.__QUILLMERE__ = {
      invoke: (command: string) => {
        if (command === 'plugin:updater|check') return check();
        if (command === 'plugin:updater|download_and_install') return new Promise((resolve) => (finish = () => resolve(null)));
        return Promise.reject(`${command} not allowed: the command is not granted`);
      },
      Channel: class {
        readonly id = 1;
        constructor(onmessage: (message: unknown) => void) {
          deliver = onmessage;
        }
      },
    };
    return { send: (message: unknown) => act(() => deliver?.(message)), finish: () => act(() => finish?.()) };
  }
  afterEach(() => {
    delete window.__QUILLMERE__;
  });

  it('shows the host\'s refusal text in the error state', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    installUpdaterHost(() => Promise.reject('Updater does not have any endpoints set.'));
    render(<UpdatePanel />);
    fireEvent.click(screen.getByRole('button', { name: 'Buscar Actualizaciones' }));
    expect(await screen.findByText('Error en la búsqueda')).toBeTruthy();
    expect(screen.getByTestId('update-error').textContent).toBe('Updater does not have any endpoints set.');
    expect(screen.getByRole('button', { name: 'Intentar nuevamente' })).toBeTruthy();
  });

  it('shows an offer, and a download of unknown size without a percentage', async () => {
    const host = installUpdaterHost(() =>
      Promise.resolve({ rid: 3, currentVersion: '1.0.0', version: '1.0.1', date: null, body: null, rawJson: {} }),
    );
    render(<UpdatePanel />);
    fireEvent.click(screen.getByRole('button', { name: 'Buscar Actualizaciones' }));
    expect(await screen.findByText('Nueva versión disponible: 1.0.1')).toBeTruthy();
    expect(screen.getByText('Se han detectado mejoras de rendimiento y nuevas características.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Instalar y Reiniciar' }));
    host.send({ event: 'Started', data: {} });
    host.send({ event: 'Progress', data: { chunkLength: 3 * 1024 * 1024 } });
    expect(screen.getByText('Descargando...')).toBeTruthy();
    expect(screen.getByTestId('update-progress').textContent).toBe('3.0 MB');
    expect(screen.getByRole('progressbar').hasAttribute('aria-valuenow')).toBe(false);
  });
});
