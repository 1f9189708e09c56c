// Renders screens the way the app does (services, routes), on a memory router,
// for component tests.
import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter, useLocation } from 'react-router';
import { AppRoutes, AppServices, LAZY_SCREENS } from '../App';

// Screens are chunks loaded on first visit; loading them all before any test
// renders lets tests find a screen's content right after rendering it.
await Promise.all(LAZY_SCREENS.map((screen) => screen.preload()));

/** Shows the current location, so tests can see where a click led. */
function LocationProbe() {
  const { pathname, search } = useLocation();
  return <span data-testid="location">{pathname + search}</span>;
}

export function renderApp(path = '/', extra?: ReactNode) {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <AppServices>
        <AppRoutes />
        <LocationProbe />
        {extra}
      </AppServices>
    </MemoryRouter>,
  );
}
