// Fills the open app's database with a library of generated novels and chapters.
import { sql } from '../tests/frame-helpers.mjs';

/** `novels` novels and `chapters` chapters of paragraphs of 100 words, `words` words each. */
export async function fillLibrary(app, { novels, chapters, words }) {
  await sql(
    app,
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
     INSERT INTO novels (title, categories, tags) SELECT 'Novela ' || i, '[]', '[]' FROM n`,
    [novels],
  );
  await sql(
    app,
    `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
     INSERT INTO chapters (novel_id, title, content, order_index, word_count)
     SELECT (i % $2) + 1, 'Capítulo ' || i,
            replace(printf('%.*c', $3 / 100, 'p'), 'p', '<p>' || replace(printf('%.*c', 100, 'w'), 'w', 'palabra ') || '</p>'),
            i, $3
     FROM n`,
    [chapters, novels, words],
  );
}
