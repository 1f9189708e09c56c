import { BookOpen, ChevronLeft, ChevronRight } from 'lucide-react';
import { useEffect, useState } from 'react';
import { Link, useLocation } from 'react-router';
import { getDb } from '../../store/db';
import { mockStorage } from '../../store/mockStorage';
import { LocalImage } from '../../images/useLocalImage';
import { FALLBACK_VERSION, displayVersion, lookUpVersion } from '../services/hostInfo';
import { NAV_ITEMS, isNavItemActive } from './navigation';

interface Profile {
  name: string;
  alias: string;
  avatar: string | null;
}

const PRODUCT_MONOGRAM = 'QM';

export function userInitials(name: string | null | undefined): string {
  const trimmed = name?.trim() ?? '';
  return trimmed === '' ? PRODUCT_MONOGRAM : trimmed.slice(0, 2).toUpperCase();
}

async function loadProfile(): Promise<Profile | null> {
  const db = await getDb();
  const row = db
    ? (await db.select<Partial<Profile>>('SELECT * FROM settings WHERE id = 1'))[0]
    : mockStorage.getSettings();
  if (!row) return null;
  return { name: row.name ?? '', alias: row.alias ?? '', avatar: row.avatar ?? null };
}

function UserCard({ profile }: { profile: Profile | null }) {
  return (
    <div className="user-card glass">
      <div className="user-avatar">
        {profile?.avatar ? (
          <LocalImage src={profile.avatar} alt={profile.name || 'Avatar'} />
        ) : (
          <span>{userInitials(profile?.name)}</span>
        )}
      </div>
      <div className="user-names">
        <span className="user-name">{profile?.name || 'Escritor'}</span>
        <span className="user-alias">{profile?.alias || '@autor'}</span>
      </div>
    </div>
  );
}

export function Sidebar({ collapsed, onToggle }: { collapsed: boolean; onToggle(): void }) {
  const location = useLocation();
  const [profile, setProfile] = useState<Profile | null>(null);
  const [version, setVersion] = useState(FALLBACK_VERSION);

  // Read again on every change of route: the settings screen may have changed them.
  useEffect(() => {
    let active = true;
    loadProfile().then(
      (loaded) => active && setProfile(loaded),
      (error: unknown) => console.error('Error loading user settings:', error),
    );
    lookUpVersion().then(
      (found) => active && setVersion(displayVersion(found)),
      () => undefined, // keeps the fallback version; the layout reports the missing host
    );
    return () => {
      active = false;
    };
  }, [location.pathname, location.search]);

  return (
    <aside className={`sidebar glass ${collapsed ? 'is-collapsed' : ''}`} aria-label="Navegación principal">
      <div className="brand" title={collapsed ? `Quillmere - v${version}` : undefined}>
        <span className="brand-mark">
          <BookOpen size={22} aria-hidden />
        </span>
        {collapsed ? null : <span className="brand-name">Quillmere</span>}
      </div>
      <button
        type="button"
        className="sidebar-toggle"
        aria-label={collapsed ? 'Expandir menú' : 'Contraer menú'}
        onClick={onToggle}
      >
        {collapsed ? <ChevronRight size={14} /> : <ChevronLeft size={14} />}
      </button>
      <nav className="nav">
        {NAV_ITEMS.map(({ label, path, Icon }) => {
          const active = isNavItemActive(path, location.pathname);
          return (
            <Link
              key={path}
              to={path}
              className={`nav-item ${active ? 'is-active' : ''}`}
              aria-current={active ? 'page' : undefined}
              title={collapsed ? label : undefined}
              aria-label={collapsed ? label : undefined}
            >
              <Icon size={20} aria-hidden />
              {collapsed ? null : <span>{label}</span>}
            </Link>
          );
        })}
      </nav>
      {collapsed ? (
        // Kept for assistive technology (and as the brand's tooltip) while only icons show.
        <p id="app-version" className="visually-hidden">
          Quillmere - v{version}
        </p>
      ) : (
        <div className="sidebar-footer">
          <UserCard profile={profile} />
          <p id="app-version" className="version-line">
            Quillmere - v{version}
          </p>
        </div>
      )}
    </aside>
  );
}
