import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { QuillmereBridge } from '../store/bridge';
import { AppVersion } from './AppVersion';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

async function renderVersionText(): Promise<string | null | undefined> {
  const container = document.createElement('div');
  const root = createRoot(container);
  await act(async () => root.render(<AppVersion />));
  const text = container.querySelector('#app-version')?.textContent;
  act(() => root.unmount());
  return text;
}

function bridgeAnswering(answer: () => Promise<unknown>): QuillmereBridge {
  return {
    invoke: vi.fn(answer),
    Channel: class {
      readonly id = 0;
    },
  };
}

describe('AppVersion', () => {
  afterEach(() => {
    delete window.__QUILLMERE__;
    vi.restoreAllMocks();
  });

  it('shows the host version', async () => {
    window.__QUILLMERE__ = bridgeAnswering(() => Promise.resolve('1.0.0'));
    expect(await renderVersionText()).toBe('Quillmere v1.0.0');
    expect(window.__QUILLMERE__.invoke).toHaveBeenCalledWith('plugin:app|version', undefined, undefined);
  });

  it.each([
    ['there is no host', undefined],
    ['the host refuses', bridgeAnswering(() => Promise.reject('not allowed'))],
  ])('says it is offline when %s', async (_case, bridge) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    window.__QUILLMERE__ = bridge;
    expect(await renderVersionText()).toBe('Sin conexión con la aplicación');
  });
});
