// Test support: a small novel that exercises what exports must keep —
// italics and bold, a scene break, a quotation, a list, a line break, a
// title with XML's special characters, and letters beyond Latin-1.
import type { ExportChapter, ExportNovel } from './common';
import { coverFromBytes, type Cover } from './cover';

/** A 20 × 40 pixel PNG: half as wide as tall. */
export const TALL_PNG =
  'iVBORw0KGgoAAAANSUhEUgAAABQAAAAoCAIAAABxU02MAAAAJElEQVR42mM4YaNBNmIY1TyqeVTzqOZRzaOaRzWPah7VTC4CAMlyqa6YgJXYAAAAAElFTkSuQmCC';

export const tallCover = (): Cover => coverFromBytes(Uint8Array.from(atob(TALL_PNG), (char) => char.charCodeAt(0)));

export const NOVEL: ExportNovel = {
  id: 7,
  title: 'Sal & "Pimienta" <dos>',
  description: 'Una historia con & y <marcas>.',
  image: `data:image/png;base64,${TALL_PNG}`,
  language: 'es-MX',
  created_at: '2026-01-02 03:04:05',
  includeCover: true,
};

export const NON_LATIN = 'Zażółć gęślą jaźń; příliš žluťoučký kůň; Καλημέρα κόσμε; Съешь же ещё этих булок';

export const CHAPTERS: ExportChapter[] = [
  // Listed out of order: exporters sort by order_index.
  { title: 'Tres', content: '<p>Fin de la historia.</p>', order_index: 3, word_count: 4 },
  {
    title: 'Uno & el faro',
    content:
      '<p>Era una noche <em>muy oscura</em>—dijo “ella”…</p><p>Pensó: <em>no volveré</em>. <strong>Nunca más.</strong></p>' +
      '<hr><p>uno<br>dos</p>',
    order_index: 1,
    word_count: 14,
  },
  {
    title: 'Dos <sin> nombre',
    content:
      `<p>${NON_LATIN} 🌊 al final.</p><blockquote><p>Cita del capitán.</p></blockquote>` +
      '<ul><li><p>Primer punto</p></li><li><p>Segundo punto</p></li></ul>',
    order_index: 2,
    word_count: 30,
  },
];

/** The body paragraphs every format must give back, in reading order. */
export const PARAGRAPHS = [
  'Era una noche muy oscura—dijo “ella”…',
  'Pensó: no volveré. Nunca más.',
  'uno',
  'dos',
  NON_LATIN,
  'Cita del capitán.',
  'Primer punto',
  'Segundo punto',
  'Fin de la historia.',
];
