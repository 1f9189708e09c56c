// The dashboard's writing suggestion: one of three kinds, chosen at random,
// filled with the most recent novel, the recent characters and random places.

export interface Suggestion {
  kind: 'scene' | 'lore' | 'character';
  title: string;
  text: string;
  details: string;
  actionLabel: string;
  link: string;
}

export interface SuggestionSources {
  novelId: number | string;
  characterNames: readonly string[];
  placeNames: readonly string[];
}

/** A source of numbers in [0, 1), like Math.random. */
export type RandomSource = () => number;

type SuggestionBuilder = (sources: SuggestionSources) => Suggestion;

function sceneSuggestion({ novelId, characterNames }: SuggestionSources): Suggestion {
  const [first, second] = characterNames;
  const text =
    first !== undefined && second !== undefined
      ? `¿Qué pasaría si ${first} y ${second} se encontraran en secreto?`
      : `Es un buen momento para escribir un monólogo interior de ${first ?? 'tu protagonista'}.`;
  return {
    kind: 'scene',
    title: 'Escena Sugerida',
    text,
    details:
      'Esta escena podría revelar motivaciones ocultas o crear un nuevo conflicto. Considera el estado emocional actual de los personajes.',
    actionLabel: 'Ir al Editor',
    link: `/novelas/editor?id=${novelId}`,
  };
}

function loreSuggestion({ novelId, placeNames }: SuggestionSources): Suggestion {
  const [place] = placeNames;
  return {
    kind: 'lore',
    title: 'Expansión de Mundo',
    text:
      place !== undefined
        ? `La ubicación "${place}" tiene secretos por descubrir. ¿Podrías detallar su historia?`
        : 'Tu mundo necesita más lugares memorables. ¿Por qué no creas uno nuevo hoy?',
    details:
      'Profundizar en el entorno hace que la historia se sienta más viva. Piensa en olores, sonidos y la historia antigua del lugar.',
    actionLabel: 'Ir a Worldbuilding',
    link: `/worldbuilding?novelId=${novelId}`,
  };
}

function characterSuggestion({ characterNames }: SuggestionSources): Suggestion {
  const [first] = characterNames;
  return {
    kind: 'character',
    title: 'Desarrollo de Personaje',
    text:
      first !== undefined
        ? `¿Cuál es el mayor miedo de ${first}? Explóralo en una escena retrospectiva.`
        : 'Tus personajes necesitan más profundidad. Define sus miedos y deseos.',
    details:
      'Los flashbacks o sueños son excelentes herramientas para mostrar el pasado traumático o los deseos profundos sin detener la trama principal.',
    actionLabel: 'Ver Personajes',
    link: '/personajes',
  };
}

const BUILDERS: readonly SuggestionBuilder[] = [sceneSuggestion, loreSuggestion, characterSuggestion];

/** Each kind with equal probability; a source that returns 1 or more still picks the last kind. */
export function chooseSuggestion(sources: SuggestionSources, random: RandomSource = Math.random): Suggestion {
  const index = Math.min(BUILDERS.length - 1, Math.max(0, Math.floor(random() * BUILDERS.length)));
  return (BUILDERS[index] as SuggestionBuilder)(sources);
}
