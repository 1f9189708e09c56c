import { Camera, UserRound } from 'lucide-react';
import { useRef } from 'react';
import { LocalImage } from '../images/useLocalImage';
import { FileInput } from './FileInput';
import type { ProfileForm, Socials } from './profile';

interface ProfileTabProps {
  form: ProfileForm;
  onChange(changes: Partial<ProfileForm>): void;
  onAvatar(file: File): void;
  onSave(): void;
  saving: boolean;
}

const SOCIAL_FIELDS: ReadonlyArray<readonly [keyof Socials, string, string]> = [
  ['twitter', 'X (Twitter)', 'https://x.com/tu_perfil'],
  ['instagram', 'Instagram', '@usuario'],
  ['web', 'Sitio Web / Portfolio', 'https://tusitio.com'],
];

export function ProfileTab({ form, onChange, onAvatar, onSave, saving }: ProfileTabProps) {
  const picker = useRef<HTMLInputElement>(null);
  return (
    <div className="settings-profile">
      <section className="settings-card glass avatar-card">
        <div className="avatar-frame">
          {form.avatar ? <LocalImage src={form.avatar} alt="Avatar" className="avatar-image" /> : <UserRound size={56} aria-hidden />}
          <button type="button" className="round-button avatar-camera" aria-label="Cambiar avatar" onClick={() => picker.current?.click()}>
            <Camera size={16} aria-hidden />
          </button>
          <FileInput inputRef={picker} accept="image/*" testId="avatar-input" onFile={onAvatar} />
        </div>
        <h2 className="card-title">{form.name || 'Tu Nombre'}</h2>
        <p className="muted">{form.alias || '@usuario'}</p>
      </section>
      <div className="settings-column">
        <section className="settings-card glass">
          <h3 className="card-title">Información Básica</h3>
          <label className="field-group">
            <span className="field-label">Nombre Público</span>
            <input className="field" name="name" value={form.name} placeholder="Ej. Berenice Olmar" onChange={(event) => onChange({ name: event.target.value })} />
          </label>
          <label className="field-group">
            <span className="field-label">Alias / Identificador</span>
            <input className="field" name="alias" value={form.alias} placeholder="autor_vorn" onChange={(event) => onChange({ alias: event.target.value })} />
          </label>
        </section>
        <section className="settings-card glass">
          <h3 className="card-title">Redes Sociales</h3>
          {SOCIAL_FIELDS.map(([key, label, placeholder]) => (
            <label key={key} className="field-group">
              <span className="field-label">{label}</span>
              <input
                className="field"
                name={key}
                value={form.socials[key]}
                placeholder={placeholder}
                onChange={(event) => onChange({ socials: { ...form.socials, [key]: event.target.value } })}
              />
            </label>
          ))}
        </section>
        <button type="button" className="button button-primary settings-save" disabled={saving} onClick={onSave}>
          Guardar Cambios
        </button>
      </div>
    </div>
  );
}
