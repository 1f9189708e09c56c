import { describe, expect, it } from 'vitest';
import { chooseSuggestion, type SuggestionSources } from './suggestion';

const fixed = (value: number) => () => value;
const SCENE = 0;
const LORE = 0.4;
const CHARACTER = 0.9;

function sources(characterNames: string[], placeNames: string[] = []): SuggestionSources {
  return { novelId: 7, characterNames, placeNames };
}

describe('chooseSuggestion', () => {
  it.each([
    ['scene, two characters', SCENE, sources(['Ana', 'Luis', 'Eva']), '¿Qué pasaría si Ana y Luis se encontraran en secreto?'],
    ['scene, one character', SCENE, sources(['Ana']), 'Es un buen momento para escribir un monólogo interior de Ana.'],
    ['scene, no character', SCENE, sources([]), 'Es un buen momento para escribir un monólogo interior de tu protagonista.'],
    [
      'lore, a place',
      LORE,
      sources([], ['Torre Gris', 'Puerto']),
      'La ubicación "Torre Gris" tiene secretos por descubrir. ¿Podrías detallar su historia?',
    ],
    ['lore, no place', LORE, sources([]), 'Tu mundo necesita más lugares memorables. ¿Por qué no creas uno nuevo hoy?'],
    [
      'character, a character',
      CHARACTER,
      sources(['Ana']),
      '¿Cuál es el mayor miedo de Ana? Explóralo en una escena retrospectiva.',
    ],
    ['character, none', CHARACTER, sources([]), 'Tus personajes necesitan más profundidad. Define sus miedos y deseos.'],
  ])('%s', (_case, random, given, text) => {
    expect(chooseSuggestion(given, fixed(random)).text).toBe(text);
  });

  it.each([
    [0, 'Escena Sugerida', 'Ir al Editor', '/novelas/editor?id=7'],
    [0.34, 'Expansión de Mundo', 'Ir a Worldbuilding', '/worldbuilding?novelId=7'],
    [0.67, 'Desarrollo de Personaje', 'Ver Personajes', '/personajes'],
    [0.999999, 'Desarrollo de Personaje', 'Ver Personajes', '/personajes'],
  ])('random %d gives "%s"', (random, title, actionLabel, link) => {
    expect(chooseSuggestion(sources(['Ana']), fixed(random))).toMatchObject({ title, actionLabel, link });
  });

  it('gives each kind about a third of the time', () => {
    let seed = 42;
    // A small linear congruential generator: the same sequence on every run.
    const seeded = () => {
      seed = (seed * 1103515245 + 12345) % 2 ** 31;
      return seed / 2 ** 31;
    };
    const counts = { scene: 0, lore: 0, character: 0 };
    for (let i = 0; i < 3000; i++) counts[chooseSuggestion(sources([]), seeded).kind]++;
    for (const count of Object.values(counts)) expect(count).toBeGreaterThan(900);
  });
});
