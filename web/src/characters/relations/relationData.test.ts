import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Database } from '../../store/db';
import { harnessAvailable, installAndOpenDb, startHarness, type HostHarness } from '../../test/hostHarness';
import type { CharacterRow, Relation } from '../types';
import { buildRelationGraph, changeOwnerRelations, searchGraph, withEditedRelation, withRelation, withoutRelation } from './relationData';

const person = (id: number, name: string, relationships?: Relation[] | string): CharacterRow => ({
  id,
  name,
  metadata: typeof relationships === 'string' ? relationships : JSON.stringify({ relationships: relationships ?? [] }),
});
const tie = (target: number, type = 'Amistad', description = ''): Relation => ({ targetId: `character-${target}`, type, description });
const ends = (graph: ReturnType<typeof buildRelationGraph>) => graph.edges.map((edge) => `${edge.source}>${edge.target}:${edge.type}`);

describe('the relation graph', () => {
  it('shows a character nobody is related to as a single node', () => {
    const graph = buildRelationGraph([person(1, 'Ana'), person(2, 'Juan')], 1, []);
    expect(graph.nodes.map((node) => node.id)).toEqual(['character-1']);
    expect(graph.edges).toEqual([]);
  });

  it('reverses relations pointing at the current character and puts it first', () => {
    const graph = buildRelationGraph([person(5, 'Luz', [tie(7, 'Romance')]), person(7, 'Ana')], 7, []);
    expect(graph.nodes.map((node) => node.id)).toEqual(['character-7', 'character-5']);
    expect(ends(graph)).toEqual(['character-7>character-5:Romance']);
    expect(graph.edges[0]).toMatchObject({ id: 'e-manual-character-5-character-7-Romance', owner: 'character-5', targetId: 'character-7' });
  });

  it('takes the current character from the working profile, skips unreadable metadata and unknown targets', () => {
    const characters = [person(1, 'Ana', [tie(2, 'Enemistad')]), person(2, 'Juan', '{not json'), person(3, 'Eva', [tie(99)])];
    const graph = buildRelationGraph(characters, 1, [tie(2, 'Amistad'), tie(2, 'Familia')]);
    expect(ends(graph)).toEqual(['character-1>character-2:Amistad', 'character-1>character-2:Familia']);
    expect(graph.nodes.map((node) => node.id)).toEqual(['character-1', 'character-2']);
  });

  it('searching "ana" hides Juan and the relation between them', () => {
    const graph = buildRelationGraph([person(1, 'Ana'), person(2, 'Juan', [tie(1)])], 1, []);
    const found = searchGraph(graph, 'ana');
    expect(found.nodes.map((node) => node.character.name)).toEqual(['Ana']);
    expect(found.edges).toEqual([]);
  });

  it('adds a relation once per target and type; edits and deletes only the one named', () => {
    const once = withRelation([tie(2, 'Amistad')], tie(2, 'Amistad', 'otra vez'));
    expect(once).toEqual([tie(2, 'Amistad')]);
    const both = withRelation(once, tie(2, 'Familia'));
    expect(both).toHaveLength(2);
    expect(withEditedRelation(both, 'character-2', 'Familia', 'Romance', 'x')).toEqual([tie(2, 'Amistad'), tie(2, 'Romance', 'x')]);
    expect(withoutRelation(both, 'character-2', 'Amistad')).toEqual([tie(2, 'Familia')]);
  });
});

describe.skipIf(!harnessAvailable)('relations in the database', () => {
  let harness: HostHarness;
  let db: Database;
  let novelId: number;

  beforeAll(async () => {
    harness = startHarness();
    db = await installAndOpenDb(harness);
    ({ lastInsertId: novelId } = await db.execute("INSERT INTO novels (title) VALUES ('Novela')"));
  });
  afterAll(() => harness.close());

  const insert = async (name: string, metadata: string | null) =>
    (await db.execute('INSERT INTO characters (novel_id, name, metadata) VALUES ($1, $2, $3)', [novelId, name, metadata])).lastInsertId;
  const storedMetadata = async (id: number) =>
    (await db.select<{ metadata: string | null }>('SELECT metadata FROM characters WHERE id = $1', [id]))[0]?.metadata;

  it('writes another owner row at once, keeping its other metadata', async () => {
    const current = await insert('Ana', null);
    const other = await insert('Juan', '{"vitals":{"age":"30"}}');
    let working: Relation[] = [];
    const target = { owner: `character-${other}`, currentId: current, novelId, changeWorking: (change: (list: Relation[]) => Relation[]) => (working = change(working)) };
    await expect(changeOwnerRelations(target, (list) => withRelation(list, tie(current, 'Romance')))).resolves.toBe(true);
    expect(JSON.parse((await storedMetadata(other)) ?? '')).toEqual({ vitals: { age: '30' }, relationships: [tie(current, 'Romance')] });
    expect(working).toEqual([]);
  });

  it('changes only the working profile for the current character', async () => {
    const current = await insert('Eva', '{"relationships":[]}');
    let working: Relation[] = [];
    const target = { owner: `character-${current}`, currentId: current, novelId, changeWorking: (change: (list: Relation[]) => Relation[]) => (working = change(working)) };
    await changeOwnerRelations(target, (list) => withRelation(list, tie(1)));
    expect(working).toEqual([tie(1)]);
    expect(await storedMetadata(current)).toBe('{"relationships":[]}');
  });

  it('stores nothing for an owner that does not exist, and starts over unreadable metadata', async () => {
    const target = { owner: 'character-999999', currentId: 1, novelId, changeWorking: () => {} };
    await expect(changeOwnerRelations(target, (list) => withRelation(list, tie(1)))).resolves.toBe(false);
    const damaged = await insert('Rota', '{damaged');
    await changeOwnerRelations({ ...target, owner: `character-${damaged}` }, (list) => withRelation(list, tie(1)));
    expect(JSON.parse((await storedMetadata(damaged)) ?? '')).toEqual({ relationships: [tie(1)] });
  });

  it('leaves the row as it was when the write is refused', async () => {
    const other = await insert('Leo', '{"relationships":[]}');
    await db.execute("CREATE TRIGGER refuse_character BEFORE UPDATE ON characters BEGIN SELECT RAISE(ABORT, 'refused'); END");
    try {
      const target = { owner: `character-${other}`, currentId: 1, novelId, changeWorking: () => {} };
      await expect(changeOwnerRelations(target, (list) => withRelation(list, tie(1)))).rejects.toThrow(/refused/);
    } finally {
      await db.execute('DROP TRIGGER refuse_character');
    }
    expect(await storedMetadata(other)).toBe('{"relationships":[]}');
  });
});
