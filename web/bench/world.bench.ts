// Costs behind opening a large world (500 locations, 200 factions, 1,000
// events): the eight selects of the world lists through the real host
// harness, and the timeline's consistency check. The pages themselves are
// measured in the real window (e2e/bench/world-pages.mjs). Run with `npm run bench`.
import { afterAll, it } from 'vitest';
import { getDb } from '../src/store/db';
import { harnessAvailable, installAndOpenDb, startHarness } from '../src/test/hostHarness';
import { loadWorldLists, runSagaSync } from '../src/world/hub/worlds';
import { consistencyCheck } from '../src/world/timeline/timeline';

const rows: Array<Record<string, string | number>> = [];
const RUNS = 5;

function record(name: string, samples: number[]): void {
  const sorted = [...samples].sort((a, b) => a - b);
  const ms = (value: number) => Number(value.toFixed(1));
  rows.push({ measure: name, runs: samples.length, 'median ms': ms(sorted[Math.floor(sorted.length / 2)]), 'max ms': ms(sorted.at(-1) ?? 0) });
}

afterAll(() => {
  console.log('\nWorld of 500 locations, 200 factions, 1,000 events (harness)');
  console.table(rows);
});

async function seed(): Promise<void> {
  const db = await getDb();
  if (!db) throw new Error('no database');
  await db.execute("INSERT INTO novels (id, title, saga) VALUES (1, 'Uno', 'Saga'), (2, 'Dos', 'Saga')");
  const statements = [];
  for (let i = 1; i <= 50; i++) {
    statements.push({ query: 'INSERT INTO characters (novel_id, name, secondary_novels) VALUES (1, $1, $2)', values: [`Personaje ${i}`, '[2]'] });
  }
  for (let i = 1; i <= 500; i++) {
    const metadata = { geography: { climate: 'Árido', resources_radar: { natural: 50, safety: 50, tech: 50, population: i % 100 } }, society: { faction_id: (i % 200) + 1 } };
    statements.push({
      query: "INSERT INTO locations (novel_id, name, type, description, parent_id, metadata, secondary_novels) VALUES (1, $1, 'Ciudad', 'Calles de piedra y niebla.', $2, $3, '[]')",
      values: [`Lugar ${String(i).padStart(3, '0')}`, i > 1 ? Math.floor(i / 2) : null, JSON.stringify(metadata)],
    });
  }
  for (let i = 1; i <= 200; i++) {
    const metadata = { colors: { primary: '#ef4444' }, power: { military: i % 11, political: 5, economic: 5, social: 5 }, relations: { allies: [{ id: (i % 200) + 1, type: 'Alianza' }] } };
    statements.push({
      query: "INSERT INTO factions (novel_id, name, type, description, motto, metadata, secondary_novels) VALUES (2, $1, 'Gremio', 'Un gremio antiguo.', 'Lema', $2, '[]')",
      values: [`Facción ${String(i).padStart(3, '0')}`, JSON.stringify(metadata)],
    });
  }
  for (let i = 1; i <= 1000; i++) {
    const metadata = { sort_date: (i * 37) % 1000, participants: [(i % 50) + 1], locations: [(i % 500) + 1], factions: i % 3 === 0 ? [(i % 200) + 1] : [] };
    statements.push({
      query: "INSERT INTO timeline_events (novel_id, title, event_date, type, description, image, metadata, secondary_novels) VALUES (1, $1, $2, $3, 'Hechos.', '', $4, '[]')",
      values: [`Evento ${i}`, `Año ${i}`, i % 25 === 0 ? 'Nacimiento' : 'Batalla', JSON.stringify(metadata)],
    });
  }
  await db.batch(statements);
}

it.skipIf(!harnessAvailable)('opens a large world', async () => {
  const harness = startHarness();
  await installAndOpenDb(harness);
  await seed();
  const ids = [1, 2];

  const listTimes: number[] = [];
  let lists = await loadWorldLists(ids);
  for (let run = 0; run < RUNS; run++) {
    const start = performance.now();
    lists = await loadWorldLists(ids);
    listTimes.push(performance.now() - start);
  }
  record('world lists, 8 selects (open a world, sync)', listTimes);
  if (!lists) throw new Error('no lists');
  const world = lists;
  const checks: number[] = [];
  for (let run = 0; run < 20; run++) {
    const start = performance.now();
    consistencyCheck(world.events, world.characters);
    checks.push(performance.now() - start);
  }
  record('consistency check alone, 1,000 events', checks);

  const ticks: number[] = [];
  const unticks: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    let start = performance.now();
    await runSagaSync(ids, 2, true);
    ticks.push(performance.now() - start);
    start = performance.now();
    await runSagaSync(ids, 2, false);
    unticks.push(performance.now() - start);
  }
  record('saga sync, tick: 1,500 rows linked in one batch', ticks);
  record('saga sync, untick: the same rows unlinked', unticks);
  await harness.close();
}, 600_000);
