import { describe, expect, it } from 'vitest';
import { isDeveloperShortcut } from './KeyboardGuard';
import { isNavItemActive, screenPathOf } from './layout/navigation';
import { bellDotType } from './layout/NotificationBell';
import { userInitials } from './layout/Sidebar';
import { displayVersion } from './services/hostInfo';
import type { AppNotification, NotificationType } from './services/NotificationProvider';
import { APP_THEMES, applyTheme, getThemeById } from './themes';

describe('getThemeById', () => {
  it.each([
    ['jade-sanctuary', 'Jade Sanctuary'],
    ['iron-slate', 'Iron Slate'],
    ['dark', 'Vorn Azure'],
    ['', 'Vorn Azure'],
    [null, 'Vorn Azure'],
    ['no-such-theme', 'Vorn Azure'],
  ])('%j → %s', (id, name) => {
    expect(getThemeById(id).name).toBe(name);
  });

  it('derives glass border and selection from the brand colour', () => {
    for (const theme of APP_THEMES) {
      expect(theme.colors.glassBorder).toMatch(/^rgba\(\d+, \d+, \d+, 0\.15\)$/);
      expect(theme.colors.selection).toBe(theme.colors.glassBorder.replace('0.15', '0.3'));
    }
  });

  it('applies a theme through the six style variables', () => {
    const root = document.createElement('div');
    applyTheme(getThemeById('cyber-bloom'), root);
    expect(
      ['--brand', '--background', '--surface-low', '--text-primary', '--glass-border', '--selection'].map((name) =>
        root.style.getPropertyValue(name),
      ),
    ).toEqual(['#ec4899', '#130910', '#1f111b', '#fdf2f8', 'rgba(236, 72, 153, 0.15)', 'rgba(236, 72, 153, 0.3)']);
  });
});

describe('navigation', () => {
  const activeItems = (pathname: string) =>
    ['/', '/novelas', '/personajes', '/worldbuilding', '/settings'].filter((item) => isNavItemActive(item, pathname));

  it.each([
    ['/', ['/']],
    ['/index.html', ['/']],
    ['/unknown/page', ['/']],
    ['/novelas', ['/novelas']],
    ['/novelas/', ['/novelas']],
    ['/novelas/editor', ['/novelas']],
    ['/novela', []],
    ['/settings', ['/settings']],
    ['/personajes', ['/personajes']],
  ])('on %s the active items are %j', (pathname, active) => {
    expect(activeItems(pathname)).toEqual(active);
  });

  it('counts an unknown path as the dashboard', () => {
    expect(screenPathOf('/index.html')).toBe('/');
    expect(screenPathOf('/novela')).toBe('/novela');
  });
});

describe('displayVersion', () => {
  it.each([
    ['1.0.0', '1.0.0-rc1'],
    ['2.0.0', '2.0.0-rc1'],
    ['2.0.0-rc3', '2.0.0-rc3'],
  ])('%s → %s', (version, shown) => {
    expect(displayVersion(version)).toBe(shown);
  });
});

describe('userInitials', () => {
  it.each([
    ['Lucía Gómez', 'LU'],
    ['  ana', 'AN'],
    ['', 'QM'],
    [null, 'QM'],
  ])('%j → %s', (name, initials) => {
    expect(userInitials(name)).toBe(initials);
  });
});

describe('bellDotType', () => {
  const entry = (type: NotificationType, read = false): AppNotification => ({
    id: type,
    title: '',
    message: '',
    type,
    read,
    timestamp: new Date(0),
  });

  it.each([
    [[], null],
    [[entry('success'), entry('info')], 'info'],
    [[entry('info'), entry('warning')], 'warning'],
    [[entry('warning'), entry('error'), entry('info')], 'error'],
    [[entry('error', true), entry('success')], 'info'],
    [[entry('error', true)], null],
  ])('%#: %s', (notifications, dot) => {
    expect(bellDotType(notifications)).toBe(dot);
  });
});

describe('isDeveloperShortcut', () => {
  const keys = (key: string, modifiers: Partial<Record<'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey', boolean>> = {}) => ({
    key,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    altKey: false,
    ...modifiers,
  });

  it.each([
    ['F12', keys('F12'), true],
    ['Ctrl+Shift+I', keys('I', { ctrlKey: true, shiftKey: true }), true],
    ['Ctrl+Shift+J', keys('J', { ctrlKey: true, shiftKey: true }), true],
    ['Ctrl+Shift+C', keys('C', { ctrlKey: true, shiftKey: true }), true],
    ['Cmd+Option+I', keys('i', { metaKey: true, altKey: true }), true],
    ['Cmd+Option+U', keys('u', { metaKey: true, altKey: true }), true],
    ['Ctrl+U (underline)', keys('u', { ctrlKey: true }), false],
    ['Ctrl+C (copy)', keys('c', { ctrlKey: true }), false],
    ['Shift+I (typing)', keys('I', { shiftKey: true }), false],
  ])('%s → %s', (_name, event, suppressed) => {
    expect(isDeveloperShortcut(event)).toBe(suppressed);
  });
});
