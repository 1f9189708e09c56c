import { Activity, BookOpen, Compass, Flame, Gem, Quote, Scale, Sparkles, Target } from 'lucide-react';
import { useLocalImage } from '../../images/useLocalImage';
import { changeGroup, type SheetEditing } from './editing';
import { ChoiceGrid, Panel, PercentSlider, TextArea, TextField } from './fields';
import { AccessoriesInput } from './TagEditor';

// "Físico", "Psicología" and "Narrativa": plain fields over one group each.

const ALIGNMENTS = ['Legal', 'Social', 'Caótico', 'Bueno', 'Neutral', 'Malvado', 'Puro', 'Gris', 'Oscuro'] as const;

export const ARCS = [
  ['Crecimiento', 'Ascenso'],
  ['Caída', 'Ocaso'],
  ['Estático', 'Eje'],
  ['Redención', 'Renacer'],
  ['Corrupción', 'Abismo'],
] as const;

const orZero = (value: string): string => (value.trim() === '' ? '0' : value);

export function PhysicalSection({ editing }: { editing: SheetEditing }) {
  const { physical, vitals } = editing.profile;
  const portrait = useLocalImage(editing.row.image);
  const setPhysical = (change: Partial<typeof physical>) => changeGroup(editing, 'physical', change);
  return (
    <div className="cs-section-grid">
      <section
        className="cs-biometrics glass"
        style={portrait ? { backgroundImage: `linear-gradient(180deg, #0000 30%, #000d), url("${portrait}")` } : undefined}
      >
        <h3 className="cs-panel-title">
          <Activity size={16} aria-hidden />
          Biometría & Datos
        </h3>
        <div className="cs-biometric-figures">
          <span>{orZero(vitals.height)} CM</span>
          <span>{orZero(vitals.age)} AÑOS</span>
        </div>
        <div className="cs-aura">
          <span className="field-label">Presencia & Aura</span>
          <p>{physical.impression || 'Inicializando registro de aura...'}</p>
        </div>
      </section>
      <div className="cs-stack">
        <section className="cs-panel glass">
          <div className="cs-columns cs-columns-2">
            <TextField label="Ojos" value={physical.eyes} placeholder="Celestes profundos, forma almendrada..." onChange={(eyes) => setPhysical({ eyes })} />
            <TextField label="Cabello" value={physical.hair} placeholder="Negro azabache, despeinado..." onChange={(hair) => setPhysical({ hair })} />
            <TextField label="Complexión" value={physical.build} placeholder="Atlética, hombros anchos..." onChange={(build) => setPhysical({ build })} />
            <TextField label="Tez / Piel" value={physical.skin} placeholder="Pálida, cicatrices leves..." onChange={(skin) => setPhysical({ skin })} />
          </div>
        </section>
        <Panel title=" Accesorios & Marcas Distintivas" icon={<Gem size={16} aria-hidden />}>
          <span className="cs-hint">Detalles Visuales</span>
          <AccessoriesInput value={physical.accessories} onChange={(accessories) => setPhysical({ accessories })} />
        </Panel>
        <TextArea
          label={
            <>
              <Sparkles size={14} aria-hidden /> Impresión Inicial
            </>
          }
          value={physical.impression}
          placeholder="¿Qué es lo primero que alguien nota al verlo por primera vez?"
          onChange={(impression) => setPhysical({ impression })}
          rows={3}
        />
      </div>
    </div>
  );
}

export function PsychologySection({ editing }: { editing: SheetEditing }) {
  const { psychology } = editing.profile;
  const setPsychology = (change: Partial<typeof psychology>) => changeGroup(editing, 'psychology', change);
  return (
    <div className="cs-section-grid">
      <div className="cs-stack">
        <Panel title=" Brújula Moral" icon={<Compass size={16} aria-hidden />}>
          <ChoiceGrid
            className="cs-alignment-grid"
            label="Brújula Moral"
            options={ALIGNMENTS.map((value) => [value, value] as const)}
            value={psychology.alignment}
            onChange={(alignment) => setPsychology({ alignment })}
          />
          <PercentSlider
            label={
              <>
                <Scale size={14} aria-hidden /> Estabilidad Mental
              </>
            }
            value={Number(psychology.stability)}
            onChange={(stability) => setPsychology({ stability })}
          />
        </Panel>
        <Panel title=" Arquetipo & Virtud" icon={<Target size={16} aria-hidden />}>
          <TextField label="Arquetipo" value={psychology.arquetype} placeholder="Ej: El Mentor, El Rebelde..." onChange={(arquetype) => setPsychology({ arquetype })} />
          <TextField label="Virtud" value={psychology.virtue} placeholder="Lealtad..." onChange={(virtue) => setPsychology({ virtue })} />
          <TextField label="Defecto (Hamartia)" value={psychology.flaw} placeholder="Orgullo..." onChange={(flaw) => setPsychology({ flaw })} />
        </Panel>
      </div>
      <div className="cs-stack">
        <TextArea label="Miedos & Puntos de Quiebre" value={psychology.fears} placeholder="¿Qué rompería su voluntad de vivir?" onChange={(fears) => setPsychology({ fears })} />
        <TextArea label="Deseos & Ambiciones" value={psychology.desires} placeholder="El sueño que lo mantiene despierto..." onChange={(desires) => setPsychology({ desires })} />
        <TextArea
          label={
            <>
              <Flame size={14} aria-hidden /> Motivación Intrínseca
            </>
          }
          value={psychology.motivation}
          placeholder="La razón última de sus actos..."
          onChange={(motivation) => setPsychology({ motivation })}
        />
      </div>
    </div>
  );
}

export function NarrativeSection({ editing }: { editing: SheetEditing }) {
  const { narrative } = editing.profile;
  const setNarrative = (change: Partial<typeof narrative>) => changeGroup(editing, 'narrative', change);
  return (
    <div className="cs-section-grid">
      <div className="cs-stack">
        <Panel title="Evolución Narrativa">
          <ChoiceGrid label="Evolución Narrativa" options={ARCS} value={narrative.arc} onChange={(arc) => setNarrative({ arc })} />
          <PercentSlider
            label={
              <>
                <Scale size={14} aria-hidden /> Peso en la Trama
              </>
            }
            value={Number(narrative.gravity ?? 50)}
            onChange={(gravity) => setNarrative({ gravity })}
          />
          <p className="cs-hint">Centralidad del personaje para la resolución de la trama global en esta obra.</p>
        </Panel>
        <TextArea
          label={
            <>
              <Flame size={14} aria-hidden /> Evento Detonante
            </>
          }
          rows={4}
          value={narrative.incitingIncident}
          placeholder="El momento exacto que cambió su vida para siempre antes de la historia..."
          onChange={(incitingIncident) => setNarrative({ incitingIncident })}
        />
        <TextArea
          label={
            <>
              <Quote size={14} aria-hidden /> Cita o Lema
            </>
          }
          rows={2}
          value={narrative.quote}
          placeholder={'"El mundo no nos pertenece, solo lo habitamos por un suspiro..."'}
          onChange={(quote) => setNarrative({ quote })}
        />
      </div>
      <TextArea
        label={
          <>
            <BookOpen size={14} aria-hidden /> Biografía Completa
          </>
        }
        hint="Crónica Narrativa"
        rows={16}
        value={editing.row.biography}
        placeholder="Escribe la historia completa del personaje, respetando su voz y los hitos de su vida..."
        onChange={(biography) => editing.changeRow({ biography })}
      />
    </div>
  );
}
