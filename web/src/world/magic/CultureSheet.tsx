import { Users } from 'lucide-react';
import type { ReactNode } from 'react';
import { analyzeCulture } from '../../ai/analyses';
import { EntitySheet, useEntityAnalysis } from '../sheet/EntitySheet';
import { text, type NovelRow, type StoredRow } from '../sheet/records';
import { CULTURE_TYPES, cultureMetaFrom } from './magic';
import { widePicture } from './magic';
import type { SheetHandlers } from '../lore/LoreList';
import { useLoreSheet } from '../lore/useLoreSheet';

export const CULTURE_TABS = [
  { id: 'identity', label: 'Identidad' },
  { id: 'beliefs', label: 'Creencias & Valores' },
  { id: 'traditions', label: 'Tradiciones & Ritos' },
  { id: 'lore', label: 'Trasfondo y Región' },
  { id: 'notes', label: 'Notas' },
] as const;

export interface CultureSheetProps extends SheetHandlers {
  allNovels: readonly NovelRow[];
  locations: readonly StoredRow[];
  magicSystems: readonly StoredRow[];
}

/** The culture sheet: five tabs over a working copy, stored by "Registrar Cultura". */
export function CultureSheet(props: CultureSheetProps) {
  const sheet = useLoreSheet({
    record: props.record,
    allNovels: props.allNovels,
    metaFrom: cultureMetaFrom,
    parseLog: 'Error parsing culture metadata',
    nameless: 'La cultura debe tener un nombre.',
    picture: widePicture('culture', 'Retrato Cultural'),
    onSave: props.onSave,
  });
  const { row, meta, field, textArea } = sheet;
  const analysis = useEntityAnalysis(() => analyzeCulture({ name: text(row.name), type: text(row.type), description: text(row.description), metadata: meta }), {
    title: 'Diagnóstico Sociocultural',
    risks: 'Cosmovisión y Valores',
    suggestions: 'Potencial de Conflicto',
    success: 'Análisis cultural finalizado.',
    failure: 'Error en el análisis cultural.',
  });

  const identity = (
    <div className="cs-stack">
      {sheet.image}
      <section className="cs-panel glass">
        {sheet.description('Resumen General', 'Escribe un resumen sobre qué define a esta cultura o religión...')}
        <div className="wb-two-columns">
          {field('Idioma / Dialecto', 'identity.language', 'Ej: Común, Élfico antiguo...')}
          {field('Estructura Social', 'identity.social_structure', 'Ej: Patriarcado, Casta militar, Meritocracia...')}
          {field('Vestimenta Tradicional', 'identity.clothing', 'Ej: Túnicas de seda, Pieles de oso...')}
          {field('Dieta / Gastronomía', 'identity.diet', 'Ej: Basada en granos, Ritualista...')}
        </div>
        {textArea(' Tabúes y Prohibiciones', 'identity.taboos', 'Comportamientos prohibidos, palabras sacrílegas, alimentos vedados...')}
      </section>
      {sheet.projects('Vincula esta cultura a múltiples libros para que esté disponible en toda la saga.')}
    </div>
  );

  const beliefs = (
    <section className="cs-panel glass">
      {textArea(' Dioses y Entidades', 'beliefs.gods_entities', 'Panteón, deidades o fuerzas de la naturaleza...')}
      <h4 className="field-label"> Sistemas Arcanos Practicados</h4>
      {sheet.checklist('beliefs.practiced_magic', props.magicSystems, 'No hay sistemas de magia registrados.', 'practiced-magic')}
      {textArea(' Percepción Externa', 'beliefs.external_perception', '¿Cómo ven otras culturas a esta sociedad? (Ej: Temidos, admirados, considerados bárbaros...)')}
      {textArea(' Más Allá / Espiritualidad', 'beliefs.afterlife', '¿Qué creen que ocurre después de la muerte?')}
    </section>
  );

  const traditions = (
    <section className="cs-panel glass">
      <h3 className="cs-panel-title"> Folclore y Costumbres</h3>
      {textArea('Festivales y Celebraciones', 'traditions.festivals', 'Calendario festivo...', 6)}
      {textArea('Ritos de Paso', 'traditions.rites_of_passage', 'Nacimiento, madurez, matrimonio, entierro...', 6)}
    </section>
  );

  const homeland = sheet.get('lore.homeland_id');
  const lore = (
    <section className="cs-panel glass">
      <h3 className="cs-panel-title"> Orígenes y Expansión</h3>
      <label className="cs-field">
        <span className="field-label">Tierras de Origen / Hogar</span>
        <select
          className="field"
          value={homeland === null || homeland === undefined ? '' : String(homeland)}
          onChange={(event) => sheet.set('lore.homeland_id', event.target.value === '' ? null : Number(event.target.value))}
        >
          <option value="">-- Sin Territorio Específico --</option>
          {props.locations.map((location) => (
            <option key={String(location.id)} value={String(location.id)}>
              {text(location.name)}
            </option>
          ))}
        </select>
      </label>
      {textArea('Mito Fundamental', 'lore.origins', '¿De dónde vienen? ¿Cómo se fundaron?')}
      {textArea('Territorio y Diáspora', 'lore.territories', 'Asentamientos principales y regiones de influencia...')}
    </section>
  );

  const bodies: Record<string, ReactNode> = {
    identity,
    beliefs,
    traditions,
    lore,
    notes: sheet.notes(' Detalles de Inmersión', 'Amuletos, saludos tradicionales, insultos locales, cánticos...'),
  };
  const frame = sheet.frame(props, CULTURE_TABS);
  return (
    <EntitySheet
      testId="culture-sheet"
      {...frame}
      accent="#f97316"
      icon={<Users size={28} aria-hidden />}
      project={sheet.project('PROYECTO: ', '')}
      subtitle="Trasfondo Social"
      tabGroup="Navegación"
      namePlaceholder="Nombre de la Cultura..."
      identity={sheet.typeSelect('Tipo de cultura', CULTURE_TYPES)}
      analysis={analysis}
      saveLabel="Registrar Cultura"
    >
      {bodies[frame.tab]}
    </EntitySheet>
  );
}
