// A small library to take pictures of: novels with cover files, chapters,
// characters, places and a day of writing.
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { crc32, deflateSync } from 'node:zlib';
import { navigate, sql, waitForDashboard } from './frame-helpers.mjs';

function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

/** A PNG fading from one colour at the top to another at the bottom. */
export function gradientPng(width, height, [r1, g1, b1], [r2, g2, b2]) {
  const rows = [];
  for (let y = 0; y < height; y++) {
    const t = y / (height - 1);
    const row = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; x++) {
      const glow = Math.max(0, 1 - Math.hypot(x - width * 0.7, y - height * 0.3) / (width * 0.6)) * 60;
      row[1 + x * 3] = Math.min(255, r1 + (r2 - r1) * t + glow);
      row[2 + x * 3] = Math.min(255, g1 + (g2 - g1) * t + glow);
      row[3 + x * 3] = Math.min(255, b1 + (b2 - b1) * t + glow);
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const NOVELS = [
  {
    title: 'La Ciudad de Cristal',
    description: 'Una metrópolis suspendida sobre el océano guarda el último archivo de la humanidad.',
    categories: ['Ciencia Ficción', 'Misterio'],
    saga: 'Crónicas del Alba',
    colours: [[20, 60, 120], [10, 20, 40]],
    chapters: [2300, 1850, 2710],
  },
  {
    title: 'El Bosque de Ceniza',
    description: 'Tras el incendio, solo la aprendiz de cartógrafa recuerda dónde estaban los caminos.',
    categories: ['Fantasía'],
    saga: null,
    colours: [[120, 50, 30], [30, 10, 10]],
    chapters: [3100, 900],
  },
  {
    title: 'Sombras en el Puerto',
    description: '',
    categories: ['Misterio', 'Drama'],
    saga: 'Crónicas del Alba',
    colours: [[30, 90, 80], [5, 20, 25]],
    chapters: [],
  },
  {
    title: 'Cartas a Nadie',
    description: 'Una novela epistolar sobre dos hermanas separadas por la guerra.',
    categories: ['Romance', 'Drama'],
    saga: null,
    colours: [[110, 40, 100], [20, 10, 30]],
    chapters: [1200],
  },
];

/**
 * Fills the open app's library, then goes to the library and back so the
 * dashboard shows it. Today's writing counts 640 words.
 */
export async function seedSampleLibrary(app) {
  const today = new Date().toISOString().slice(0, 10);
  await sql(app, "UPDATE settings SET name = 'Lucía Ferrer', alias = '@luciaescribe', streak = 4, last_write_date = $1 WHERE id = 1", [today]);
  await sql(app, 'INSERT INTO writing_stats (date, words_count, goal) VALUES ($1, 640, 1000)', [today]);
  for (const [index, novel] of NOVELS.entries()) {
    // The host answers an execute with [rows affected, last insert id].
    const [, id] = await sql(
      app,
      'INSERT INTO novels (title, description, categories, tags, saga, updated_at) VALUES ($1, $2, $3, $4, $5, $6)',
      [novel.title, novel.description, JSON.stringify(novel.categories), '[]', novel.saga, `2026-01-0${index + 1} 10:00:00`],
    );
    const folder = path.join(app.documents, 'Quillmere', 'novels', String(id));
    mkdirSync(folder, { recursive: true });
    const cover = path.join(folder, `cover_${1700000000000 + index}.png`);
    writeFileSync(cover, gradientPng(240, 320, ...novel.colours));
    await sql(app, 'UPDATE novels SET image = $1 WHERE id = $2', [cover, id]);
    for (const [order, words] of novel.chapters.entries()) {
      await sql(app, 'INSERT INTO chapters (novel_id, title, order_index, word_count) VALUES ($1, $2, $3, $4)', [id, `Capítulo ${order + 1}`, order, words]);
    }
  }
  await sql(app, "UPDATE novels SET status = 'archived' WHERE title = 'El Bosque de Ceniza'");
  for (const [name, novel] of [['Elena Voss', 1], ['Tomás Arrieta', 2], ['La Cartógrafa', 2]]) {
    await sql(app, 'INSERT INTO characters (novel_id, name) VALUES ($1, $2)', [novel, name]);
  }
  for (const name of ['Faro de Aldebarán', 'Mercado Sumergido']) {
    await sql(app, 'INSERT INTO locations (novel_id, name) VALUES (1, $1)', [name]);
  }
  // Back and forth, so the dashboard loads the figures arranged above.
  await navigate(app, 'Mis Novelas');
  await app.waitForText('[data-testid=library]', 'Cartas a Nadie');
  await navigate(app, 'Dashboard');
  await waitForDashboard(app);
}

/** Waits until every picture on screen has loaded and entrance animations are over. */
export async function settleForPicture(app) {
  await app.driver.wait(
    () => app.run(`return [...document.images].every((image) => image.complete && image.naturalWidth > 0)`),
    10_000,
    'the pictures to load',
  );
  await app.run('return new Promise((done) => setTimeout(done, 400))');
}
