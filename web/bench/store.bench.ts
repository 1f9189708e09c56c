// Store timings against the real host harness, printed as a table.
// Run with `npm run bench` (needs build/quillmere-harness).
import { rmSync } from 'node:fs';
import { afterAll, it, vi } from 'vitest';
import { timingTable, time } from './timings';
import { harnessAvailable, makeTempHome, startHarness, type HostHarness } from '../src/test/hostHarness';

type Store = typeof import('../src/store/db') & typeof import('../src/manuscript/goals/writingActivity');

const { rows, record } = timingTable();

/** A freshly started application: new harness on `home`, store modules loaded anew. */
async function startApp(home?: string): Promise<{ harness: HostHarness; store: Store }> {
  const harness = startHarness(home);
  harness.install();
  await harness.invoke('plugin:app|version'); // the harness is up before timing starts
  vi.resetModules();
  const store = { ...(await import('../src/store/db')), ...(await import('../src/manuscript/goals/writingActivity')) };
  return { harness, store };
}

/** 300 editor pauses' activity writes and goal checks, timed one by one. */
async function pauses(store: Store): Promise<number[]> {
  const samples: number[] = [];
  for (let i = 0; i < 300; i++) {
    samples.push(
      await time(async () => {
        await store.trackWritingActivity(40);
        await store.checkGoalReached();
      }),
    );
  }
  return samples;
}

it.skipIf(!harnessAvailable)('first getDb on a fresh database', async () => {
  const samples: number[] = [];
  for (let i = 0; i < 15; i++) {
    const { harness, store } = await startApp();
    samples.push(await time(() => store.getDb()));
    await harness.close();
  }
  record('first getDb, fresh database', samples);
}, 120_000);

it.skipIf(!harnessAvailable)('first getDb on an up-to-date database', async () => {
  const home = makeTempHome();
  const samples: number[] = [];
  for (let i = 0; i < 16; i++) {
    const { harness, store } = await startApp(home);
    const elapsed = await time(() => store.getDb());
    if (i > 0) samples.push(elapsed); // the first start creates the schema
    await harness.close();
  }
  rmSync(home, { recursive: true, force: true });
  record('first getDb, up-to-date database', samples);
}, 120_000);

it.skipIf(!harnessAvailable)('writing activity per editor pause', async () => {
  const { harness, store } = await startApp();
  await store.getDb();
  const samples = await pauses(store);
  await harness.close();
  record('trackWritingActivity + checkGoalReached (database)', samples.slice(20));
}, 120_000);

it('writing activity per editor pause, fallback store', async () => {
  vi.resetModules();
  const store: Store = { ...(await import('../src/store/db')), ...(await import('../src/manuscript/goals/writingActivity')) };
  localStorage.clear();
  const samples = await pauses(store);
  record('trackWritingActivity + checkGoalReached (fallback store)', samples.slice(20));
});

afterAll(() => {
  console.table(rows);
});
