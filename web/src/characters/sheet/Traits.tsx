import { Trash2 } from 'lucide-react';
import { newTrait, updateAt, withoutIndex } from '../lists';
import { RADAR_SIZE, radarGeometry, type Point } from '../radar';
import type { Trait } from '../types';
import type { SheetEditing } from './editing';

/** The sheet's accent, fixed whatever the character's key colour. */
export const SHEET_ACCENT = '#3b82f6';

const TRAIT_STEPS = [-3, -2, -1, 0, 1, 2, 3] as const;

const polygon = (points: readonly Point[]): string => points.map(({ x, y }) => `${x},${y}`).join(' ');

/** "Esquema Psicológico Proyectado": one spoke per trait, its value as the distance from the centre. */
export function Radar({ traits }: { traits: readonly Trait[] }) {
  const geometry = radarGeometry(traits);
  if (!geometry) {
    return <p className="cs-empty">Añade al menos 3 rasgos para visualizar el radar de personalidad.</p>;
  }
  const centre = RADAR_SIZE / 2;
  return (
    <figure className="cs-radar">
      <figcaption className="field-label">Esquema Psicológico Proyectado</figcaption>
      {/* Labels sit outside the 200 × 200 drawing, so the view leaves room around it. */}
      <svg viewBox={`-40 -10 ${RADAR_SIZE + 80} ${RADAR_SIZE + 20}`} role="img" aria-label="Radar de personalidad" data-testid="radar">
        {geometry.ringRadii.map((radius) => (
          <circle key={radius} cx={centre} cy={centre} r={radius} className="cs-radar-ring" />
        ))}
        {geometry.spokes.map((end, index) => (
          <line key={index} x1={centre} y1={centre} x2={end.x} y2={end.y} className="cs-radar-ring" />
        ))}
        <polygon
          points={polygon(geometry.points)}
          fill={SHEET_ACCENT}
          fillOpacity={0.25}
          stroke={SHEET_ACCENT}
          strokeWidth={2}
          data-testid="radar-shape"
        />
        {geometry.labels.map((label, index) => (
          <text key={index} x={label.x} y={label.y} textAnchor="middle" dominantBaseline="middle" className="cs-radar-label">
            {label.text}
          </text>
        ))}
      </svg>
    </figure>
  );
}

function TraitCard({ trait, onChange, onDelete }: { trait: Trait; onChange(change: Partial<Trait>): void; onDelete(): void }) {
  return (
    <div className="cs-trait glass" data-testid="trait">
      <div className="cs-trait-poles">
        <input className="cs-pole" aria-label="Polo izquierdo" value={trait.name} onChange={(event) => onChange({ name: event.target.value })} />
        <input
          className="cs-pole cs-pole-right"
          aria-label="Polo derecho"
          value={trait.secondaryName}
          onChange={(event) => onChange({ secondaryName: event.target.value })}
        />
        <button type="button" className="icon-button" aria-label={`Eliminar rasgo ${trait.name}`} onClick={onDelete}>
          <Trash2 size={14} />
        </button>
      </div>
      <input
        type="range"
        min={-3}
        max={3}
        step={1}
        value={trait.value}
        aria-label={`${trait.name} / ${trait.secondaryName}`}
        onChange={(event) => onChange({ value: Number(event.target.value) })}
      />
      <div className="cs-trait-marks" aria-hidden>
        {TRAIT_STEPS.map((step) => (
          <span key={step} className={step === trait.value ? 'is-lit' : ''} />
        ))}
      </div>
    </div>
  );
}

/** The traits of "Perfil Psicológico & Rasgos": the radar and one card per trait. */
export function Traits({ editing }: { editing: SheetEditing }) {
  const { traits } = editing.profile;
  const setTraits = (change: (traits: Trait[]) => Trait[]) =>
    editing.changeProfile((profile) => ({ ...profile, traits: change(profile.traits) }));
  return (
    <div className="cs-traits">
      <Radar traits={traits} />
      <div className="cs-trait-list">
        {traits.map((trait, index) => (
          <TraitCard
            key={trait.id ?? index}
            trait={trait}
            onChange={(change) => setTraits((list) => updateAt(list, index, change))}
            onDelete={() => setTraits((list) => withoutIndex(list, index))}
          />
        ))}
      </div>
      <button type="button" className="button button-ghost button-small" onClick={() => setTraits((list) => [...list, newTrait()])}>
        + Añadir Rasgo
      </button>
    </div>
  );
}
