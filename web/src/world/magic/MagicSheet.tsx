import { Plus, Sparkles } from 'lucide-react';
import type { ReactNode } from 'react';
import { analyzeMagicSystem } from '../../ai/analyses';
import { EntitySheet, useEntityAnalysis } from '../sheet/EntitySheet';
import { EntryList, entriesOf } from '../sheet/EntryList';
import { text, type Metadata, type NovelRow, type StoredRow } from '../sheet/records';
import { FREQUENCIES, MAGIC_TYPES, addTier, magicMetaFrom, type Tier } from './magic';
import { widePicture } from './magic';
import type { SheetHandlers } from '../lore/LoreList';
import { useLoreSheet } from '../lore/useLoreSheet';
import './magic.css';

export const MAGIC_TABS = [
  { id: 'fundamentals', label: 'Fundamentos' },
  { id: 'rules', label: 'Leyes y Límites' },
  { id: 'spells', label: 'Manifestaciones' },
  { id: 'lore', label: 'Historia y Saber Arcano' },
  { id: 'notes', label: 'Notas' },
] as const;

export interface MagicSheetProps extends SheetHandlers {
  allNovels: readonly NovelRow[];
  cultures: readonly StoredRow[];
}

type Spell = Metadata & { id: number };

/** The magic system sheet: five tabs over a working copy, stored by "Sellar Conocimiento". */
export function MagicSheet(props: MagicSheetProps) {
  const sheet = useLoreSheet({
    record: props.record,
    allNovels: props.allNovels,
    metaFrom: magicMetaFrom,
    parseLog: 'Error parsing magic metadata',
    nameless: 'El sistema debe tener un nombre.',
    picture: widePicture('magic', 'Esencia Visual'),
    onSave: props.onSave,
  });
  const { row, meta, set, field, textArea } = sheet;
  const analysis = useEntityAnalysis(() => analyzeMagicSystem({ name: text(row.name), type: text(row.type), description: text(row.description), metadata: meta }), {
    title: 'Diagnóstico del Sistema',
    risks: 'Puntos Ciegos / Riesgos',
    suggestions: 'Sugerencias Metafísicas',
    success: 'Análisis del sistema completado.',
    failure: 'Error al analizar el sistema.',
  });

  const fundamentals = (
    <div className="cs-stack">
      {sheet.image}
      <section className="cs-panel glass">
        {sheet.description('Esencia y Filosofía', '¿Cómo funciona el universo bajo este sistema? ¿Es una ciencia o una fuerza divina?')}
        <div className="wb-two-columns">
          {field('Fuente de Poder', 'fundamentals.source', 'Ej: Vetas de Eter, El Sol, Sacrificio...')}
          {field('Costo / Consecuencia', 'fundamentals.cost', 'Ej: Fatiga mental, Envejecimiento...')}
          {field('Método de Aprendizaje', 'fundamentals.learning_method', 'Ej: Estudio arcano, Don de nacimiento...')}
          {sheet.choice('Frecuencia en el Mundo', 'fundamentals.rarity', FREQUENCIES)}
        </div>
      </section>
      {sheet.projects('Vincula este sistema de magia a múltiples libros. Los cambios se reflejarán en todos los proyectos seleccionados.')}
    </div>
  );

  const tiers = entriesOf<Tier & Metadata>(meta.power_tiers);
  const rules = (
    <div className="cs-stack">
      <section className="cs-panel glass">
        <h3 className="cs-panel-title"> Limitaciones e Impostos</h3>
        {textArea('¿Qué NO puede hacer la magia?', 'rules.limitations', 'Define las fronteras inquebrantables del sistema...')}
        {textArea('Precio del Fracaso', 'rules.price_of_failure', '¿Qué ocurre si un hechizo sale mal o se abusa del poder?')}
        {textArea('Artes Prohibidas y Tabúes', 'rules.forbidden_arts', 'Akasha prohibida, necromancia, manipulación del alma... y por qué están prohibidas.')}
      </section>
      <section className="cs-panel glass" data-testid="tiers">
        <h3 className="cs-panel-title"> Escalafones de Poder</h3>
        <EntryList
          entries={tiers}
          onChange={(next) => set('power_tiers', next)}
          addLabel="+ Añadir Escalafón"
          onAdd={() => set('power_tiers', addTier(tiers))}
          empty="No se han definido escalafones de poder."
          keyOf={(tier, index) => `${index}-${tier.level}`}
          rowClass="cs-panel glass"
          rowTestId="tier"
        >
          {({ entry: tier, edit, bin }) => (
            <>
              <div className="wb-list-row">
                <span className="badge">LVL {tier.level}</span>
                <input className="field" aria-label="Nombre del escalafón" value={text(tier.name)} onChange={(event) => edit({ name: event.target.value })} />
                {bin}
              </div>
              <textarea className="field cs-textarea" rows={2} aria-label="Facultades" placeholder="¿Qué facultades desbloquea este nivel de maestría?" value={text(tier.abilities)} onChange={(event) => edit({ abilities: event.target.value })} />
            </>
          )}
        </EntryList>
      </section>
    </div>
  );

  const spells = entriesOf<Spell>(meta.spells);
  const spellsTab = (
    <section className="cs-panel glass" data-testid="spells">
      <h3 className="cs-panel-title"> Manifestaciones y Hechizos</h3>
      <EntryList
        entries={spells}
        onChange={(next) => set('spells', next)}
        addLabel={
          <>
            <Plus size={14} aria-hidden /> Añadir
          </>
        }
        onAdd={() => set('spells', [...spells, { id: Date.now(), name: 'Nuevo Hechizo', effect: '' }])}
        keyOf={(spell) => spell.id}
      >
        {({ entry: spell, edit, bin }) => (
          <>
            <Sparkles size={16} aria-hidden />
            <input className="field" aria-label="Nombre del hechizo" value={text(spell.name)} onChange={(event) => edit({ name: event.target.value })} />
            <input className="field" aria-label="Efecto" placeholder="Efecto, requisitos o visual..." value={text(spell.effect)} onChange={(event) => edit({ effect: event.target.value })} />
            {bin}
          </>
        )}
      </EntryList>
    </section>
  );

  const lore = (
    <section className="cs-panel glass">
      <h3 className="cs-panel-title"> Historia del Sistema</h3>
      {textArea('Origen y Descubrimiento', 'lore.discovery', 'Cómo fue descubierto, eras de auge y decadencia, figuras históricas...', 6)}
      <h4 className="field-label">Culturas que lo practican</h4>
      {sheet.checklist('lore.practiced_by', props.cultures, 'No hay culturas registradas.', 'practiced-by')}
    </section>
  );

  const bodies: Record<string, ReactNode> = {
    fundamentals,
    rules,
    spells: spellsTab,
    lore,
    notes: sheet.notes(' Notas de Creación', 'Pensamientos internos sobre el balance, inspiración o ideas descartadas...'),
  };
  const frame = sheet.frame(props, MAGIC_TABS);
  return (
    <EntitySheet
      testId="magic-sheet"
      {...frame}
      accent="#a855f7"
      icon={<Sparkles size={28} aria-hidden />}
      project={sheet.project('PROYECTO: ', '')}
      subtitle="Sistema Metafísico"
      tabGroup="Navegación"
      namePlaceholder="Nombre del Sistema"
      identity={sheet.typeSelect('Tipo de sistema', MAGIC_TYPES)}
      analysis={analysis}
      saveLabel="Sellar Conocimiento"
    >
      {bodies[frame.tab]}
    </EntitySheet>
  );
}
