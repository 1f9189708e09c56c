import { act, cleanup, render, screen } from '@testing-library/react';
import { Component, Suspense, type ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { lazyScreen } from './lazyScreen';

function Greeting({ name }: { name: string }) {
  return <p>Hola, {name}</p>;
}

class Boundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  render() {
    return this.state.failed ? <p>falló</p> : this.props.children;
  }
}

const show = (node: ReactNode) =>
  render(
    <Boundary>
      <Suspense fallback={<p>cargando</p>}>{node}</Suspense>
    </Boundary>,
  );

/** Renders and lets a suspended screen finish loading (a test's act scope holds React's retry). */
const showLoaded = (node: ReactNode) =>
  act(async () => {
    show(node);
  });

describe('lazyScreen', () => {
  afterEach(cleanup);

  it('loads its chunk once, on first render, and passes the props on', async () => {
    const load = vi.fn(async () => Greeting);
    const Screen = lazyScreen(load);
    expect(load).not.toHaveBeenCalled();
    await showLoaded(<Screen name="Lira" />);
    expect(screen.getByText('Hola, Lira')).toBeTruthy();
    show(<Screen name="Zarek" />);
    expect(screen.getByText('Hola, Zarek')).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('renders a preloaded screen at once, without the fallback', async () => {
    const Screen = lazyScreen(async () => Greeting);
    await Screen.preload();
    show(<Screen name="Lira" />);
    expect(screen.getByText('Hola, Lira')).toBeTruthy();
    expect(screen.queryByText('cargando')).toBeNull();
  });

  it('tries the load again after a failed one', async () => {
    const load = vi.fn().mockRejectedValueOnce(new Error('chunk missing')).mockResolvedValue(Greeting);
    const Screen = lazyScreen<{ name: string }>(load);
    await expect(Screen.preload()).rejects.toThrow('chunk missing');
    await showLoaded(<Screen name="Lira" />);
    expect(screen.getByText('Hola, Lira')).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(2);
  });
});
