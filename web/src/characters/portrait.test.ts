import { existsSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { harnessAvailable, startHarness, type HostHarness } from '../test/hostHarness';
import { storePortrait } from './portrait';

const JPEG = `data:image/jpeg;base64,${Buffer.from([0xff, 0xd8, 0xff, 0xd9]).toString('base64')}`;

describe('a portrait without the host', () => {
  it('stays inline in the row', async () => {
    expect(await storePortrait({ id: 1, novel_id: 2 }, JPEG)).toBe(JPEG);
  });
});

describe.skipIf(!harnessAvailable)('a stored portrait', () => {
  let harness: HostHarness;
  beforeAll(() => {
    harness = startHarness();
    harness.install();
  });
  afterAll(() => harness.close());

  it.each([
    ['a saved character of novel 4', { id: 12, novel_id: 4 }, ['4', 'characters', /^12_\d+\.jpg$/]],
    ['an unsaved character without a novel', { novel_id: null }, ['uncategorized', 'characters', /^temp_777_\d+\.jpg$/]],
  ] as const)('of %s is a file in its novel’s folder', async (_, row, [folder, kind, name]) => {
    const stored = await storePortrait(row, JPEG, 777);
    const relative = path.relative(harness.documents, stored).split(path.sep);
    expect(relative.slice(0, 4)).toEqual(['Quillmere', 'novels', folder, kind]);
    expect(relative[4]).toMatch(name);
    expect(existsSync(stored)).toBe(true);
  });
});
