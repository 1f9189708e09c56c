import { ShieldCheck } from 'lucide-react';
import type { ProviderId } from '../ai/credentials';
import type { ProfileForm } from './profile';

const PROVIDERS: ReadonlyArray<readonly [ProviderId, string]> = [
  ['openai', 'ChatGPT (OpenAI)'],
  ['gemini', 'Gemini (Google)'],
  ['claude', 'Claude (Anthropic)'],
];

const KEY_PLACEHOLDERS: Record<ProviderId, string> = { openai: 'sk-...', gemini: 'AIza...', claude: 'sk-ant-...' };

export function AiTab({ form, onChange }: { form: ProfileForm; onChange(changes: Partial<ProfileForm>): void }) {
  return (
    <div className="settings-column">
      <section className="settings-card glass settings-switch-card">
        <div>
          <h3 className="card-title">Asistencia por Inteligencia Artificial</h3>
          <p className="muted">Activa o desactiva todas las funciones experimentales de IA en el sistema.</p>
        </div>
        <button
          type="button"
          role="switch"
          aria-checked={form.aiEnabled}
          aria-label="Asistencia por Inteligencia Artificial"
          className={`switch ${form.aiEnabled ? 'is-on' : ''}`}
          onClick={() => onChange({ aiEnabled: !form.aiEnabled })}
        >
          <span className="switch-knob" />
        </button>
      </section>
      {form.aiEnabled ? (
        <>
          <section className="settings-notice">
            <ShieldCheck size={20} aria-hidden />
            <div>
              <strong>Compromiso de Privacidad</strong>
              <p>
                Quillmere utiliza las APIs oficiales de los proveedores. Según sus términos de uso empresarial (API), tu información{' '}
                <strong>no es utilizada para entrenar sus modelos</strong>. Tu creatividad permanece privada.
              </p>
            </div>
          </section>
          <section className="settings-card glass">
            <h3 className="card-title">Motor de IA</h3>
            <div className="provider-choices" role="radiogroup" aria-label="Motor de IA">
              {PROVIDERS.map(([id, label]) => (
                <button
                  key={id}
                  type="button"
                  role="radio"
                  aria-checked={form.provider === id}
                  data-provider={id}
                  className={`provider-choice ${form.provider === id ? 'is-active' : ''}`}
                  onClick={() => onChange({ provider: id })}
                >
                  {label}
                </button>
              ))}
            </div>
          </section>
          <section className="settings-card glass">
            <h3 className="card-title">Llaves de API (Local Only)</h3>
            <p className="muted">
              Ingresa tu llave personal para el proveedor seleccionado. Las llaves se almacenan de forma local y nunca salen de tu ordenador salvo
              para las peticiones a la API.
            </p>
            <label className="field-group">
              <span className="field-label">API KEY: {form.provider}</span>
              <input
                className="field"
                type="password"
                name="api-key"
                autoComplete="off"
                value={form.keys[form.provider]}
                placeholder={KEY_PLACEHOLDERS[form.provider]}
                onChange={(event) => onChange({ keys: { ...form.keys, [form.provider]: event.target.value } })}
              />
            </label>
          </section>
        </>
      ) : null}
    </div>
  );
}
