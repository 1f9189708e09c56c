// Costs of opening a large world: 500 locations, 200 factions and 1,000
// events. The world lists and each module page are read through the real
// host harness and rendered in jsdom (no painting). Run with `npm run bench`.
import { act, createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { afterAll, it } from 'vitest';
import { getDb } from '../src/store/db';
import { harnessAvailable, installAndOpenDb, startHarness } from '../src/test/hostHarness';
import { ModalProvider } from '../src/ui/services/ModalProvider';
import { FactionsPage } from '../src/world/factions/FactionsPage';
import { loadWorldLists } from '../src/world/hub/worlds';
import { LocationsPage } from '../src/world/locations/LocationsPage';
import { consistencyCheck } from '../src/world/timeline/timeline';
import { TimelinePage } from '../src/world/timeline/TimelinePage';

const rows: Array<Record<string, string | number>> = [];
const RUNS = 5;

function record(name: string, samples: number[]): void {
  const sorted = [...samples].sort((a, b) => a - b);
  const ms = (value: number) => Number(value.toFixed(1));
  rows.push({ measure: name, runs: samples.length, 'median ms': ms(sorted[Math.floor(sorted.length / 2)]), 'max ms': ms(sorted.at(-1) ?? 0) });
}

afterAll(() => {
  console.log('\nWorld of 500 locations, 200 factions, 1,000 events (harness + jsdom, no painting)');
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

async function timeMount(element: ReturnType<typeof createElement>, ready: (host: HTMLElement) => boolean): Promise<number> {
  const host = document.createElement('div');
  document.body.append(host);
  const root = createRoot(host);
  const start = performance.now();
  await act(async () => root.render(createElement(ModalProvider, null, element)));
  while (!ready(host)) await act(() => new Promise((done) => setTimeout(done, 5)));
  const elapsed = performance.now() - start;
  act(() => root.unmount());
  host.remove();
  return elapsed;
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
  const common = { novelId: 1, activeNovelIds: ids, allNovels: [{ id: 1, title: 'Uno' }, { id: 2, title: 'Dos' }], onBack: () => undefined };
  const count = (host: HTMLElement, testId: string) => host.querySelectorAll(`[data-testid=${testId}]`).length;

  const pages: Array<[string, () => ReturnType<typeof createElement>, (host: HTMLElement) => boolean]> = [
    [
      'locations page: load + 500 cards',
      () => createElement(LocationsPage, { ...common, cultures: [], factions: world.factions, characters: world.characters, events: world.events, onDataUpdate: async () => undefined }),
      (host) => count(host, 'location-card') === 500,
    ],
    [
      'factions page: load + 200 cards',
      () => createElement(FactionsPage, { ...common, locations: world.locations, characters: world.characters, items: [], loadData: async () => undefined }),
      (host) => count(host, 'faction-card') === 200,
    ],
    [
      'timeline: load + check + 1,000 events, vertical view',
      () => createElement(TimelinePage, { ...common, locations: world.locations, factions: world.factions, characters: world.characters }),
      (host) => count(host, 'timeline-event') === 1000,
    ],
  ];
  for (const [name, element, ready] of pages) {
    const samples: number[] = [];
    for (let run = 0; run < RUNS; run++) samples.push(await timeMount(element(), ready));
    record(name, samples);
  }

  const checks: number[] = [];
  for (let run = 0; run < 20; run++) {
    const start = performance.now();
    consistencyCheck(world.events, world.characters);
    checks.push(performance.now() - start);
  }
  record('consistency check alone, 1,000 events', checks);
  await harness.close();
}, 600_000);
