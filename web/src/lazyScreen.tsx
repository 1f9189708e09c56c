import { use, type ComponentType } from 'react';

export interface LazyScreen<P extends object> {
  (props: P): React.ReactElement;
  /** Starts loading the screen's chunk (once) and settles when it is there. */
  preload(): Promise<ComponentType<P>>;
}

/**
 * A screen whose code is its own chunk, loaded from the bundle the first
 * time the screen is shown (or preloaded). Unlike React.lazy, a screen that
 * is already loaded renders at once without suspending, so preloading before
 * the first render (tests, a likely next screen) leaves no fallback frame.
 */
export function lazyScreen<P extends object>(load: () => Promise<ComponentType<P>>): LazyScreen<P> {
  let loaded: ComponentType<P> | undefined;
  let pending: Promise<ComponentType<P>> | undefined;
  const preload = () =>
    (pending ??= load().then(
      (component) => (loaded = component),
      (error: unknown) => {
        // A later visit tries again instead of keeping the failure.
        pending = undefined;
        throw error;
      },
    ));
  const Screen = (props: P) => {
    const Component = loaded ?? use(preload());
    return <Component {...props} />;
  };
  Screen.preload = preload;
  return Screen;
}
