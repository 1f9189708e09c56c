import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { getDb, type Database } from '../store/db';
import { harnessAvailable, startHarness, type HostHarness } from '../test/hostHarness';
import { canSaveNote, createNote, deleteNote, loadNotes, noteColor, updateNote, type NoteDraft } from './notes';

const draft = (title: string, content = '', color: NoteDraft['color'] = 'yellow'): NoteDraft => ({ title, content, color });

describe('note rules', () => {
  it.each([
    ['Blue', 'blue'],
    ['purple', 'purple'],
    [null, 'yellow'],
    ['', 'yellow'],
    ['#ff0000', 'yellow'],
  ])('colour %j shows as %s', (stored, shown) => {
    expect(noteColor(stored)).toBe(shown);
  });

  it.each([
    ['', '', false],
    ['  ', '\n', false],
    ['Idea', '', true],
    ['', 'Texto', true],
  ])('title %j and content %j can be saved: %s', (title, content, expected) => {
    expect(canSaveNote({ title, content })).toBe(expected);
  });
});

/** The same behaviour on both stores; `rows` reads what each one holds. */
function noteBehaviour(novelId: () => number) {
  it('titles a note without title "Sin título", keeps an emptied title empty, and lists newest first', async () => {
    const first = await createNote(novelId(), draft('', 'solo contenido', 'blue'));
    await createNote(novelId(), draft('Segunda'));
    expect(first).toMatchObject({ title: 'Sin título', content: 'solo contenido', color: 'blue' });
    expect((await loadNotes(novelId())).map((note) => note.title)).toEqual(['Segunda', 'Sin título']);
    await updateNote(first.id, draft('', 'solo contenido\ncon dos líneas', 'red'));
    const [edited] = (await loadNotes(novelId())).filter((note) => note.id === first.id);
    expect(edited).toMatchObject({ title: '', content: 'solo contenido\ncon dos líneas', color: 'red' });
    await deleteNote(first.id);
    expect((await loadNotes(novelId())).map((note) => note.title)).toEqual(['Segunda']);
  });
}

describe.skipIf(!harnessAvailable)('quick notes in the database', () => {
  let harness: HostHarness;
  let db: Database;
  let novelId = 0;

  beforeAll(async () => {
    harness = startHarness();
    harness.install();
    db = (await getDb()) as Database;
  });
  afterAll(() => harness.close());
  beforeEach(async () => {
    ({ lastInsertId: novelId } = await db.execute("INSERT INTO novels (title) VALUES ('N')"));
  });

  noteBehaviour(() => novelId);

  it('keeps the notes in the notes table (part of every backup), not in local storage', async () => {
    localStorage.clear();
    await createNote(novelId, draft('Idea', 'texto', 'green'));
    const rows = await db.select('SELECT novel_id, title, content, color FROM notes WHERE novel_id = $1', [novelId]);
    expect(rows).toEqual([{ novel_id: novelId, title: 'Idea', content: 'texto', color: 'green' }]);
    expect(localStorage.length).toBe(0);
  });

  it('lists an edited note first again', async () => {
    const older = await createNote(novelId, draft('Vieja'));
    await createNote(novelId, draft('Nueva'));
    await db.execute("UPDATE notes SET updated_at = '2000-01-01 00:00:00' WHERE novel_id = $1", [novelId]);
    await updateNote(older.id, draft('Vieja editada'));
    expect((await loadNotes(novelId)).map((note) => note.title)).toEqual(['Vieja editada', 'Nueva']);
  });
});

describe('quick notes in the fallback store', () => {
  beforeEach(() => localStorage.clear());

  noteBehaviour(() => 8);

  it('keeps them under "notes_" and the novel id', async () => {
    await createNote(8, draft('Idea'));
    expect(JSON.parse(localStorage.getItem('notes_8') ?? '[]')).toMatchObject([{ novel_id: 8, title: 'Idea', color: 'yellow' }]);
  });
});
