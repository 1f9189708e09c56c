import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mockStorage } from './mockStorage';

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe('mockStorage', () => {
  it('creates records with millisecond ids and ISO times, replacing on a known id', () => {
    vi.spyOn(Date, 'now').mockReturnValue(1_700_000_000_000);
    const first = mockStorage.saveNovel({ title: 'Uno' });
    const second = mockStorage.saveNovel({ title: 'Dos' });
    vi.restoreAllMocks();

    // Same millisecond, still two records.
    expect(first.id).toBe(1_700_000_000_000);
    expect(second.id).not.toBe(first.id);
    expect(first.created_at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);

    mockStorage.saveNovel({ ...first, title: 'Uno bis' });
    expect(mockStorage.getNovels().map((novel) => novel.title)).toEqual(['Uno bis', 'Dos']);
    expect(JSON.parse(localStorage.getItem('novels') ?? '[]')).toHaveLength(2);
  });

  it('keeps per-novel collections under their prefix and novel id', () => {
    mockStorage.saveChapter({ novel_id: 7, title: 'B', order_index: 1 });
    mockStorage.saveChapter({ novel_id: 7, title: 'A', order_index: 0 });
    mockStorage.saveNote({ novel_id: 7, title: 'Idea' });
    mockStorage.saveMagicSystem({ novel_id: 7, name: 'Runas' });
    mockStorage.saveTimelineEvent({ novel_id: 7, title: 'Guerra' });
    mockStorage.saveBestiaryEntry({ novel_id: 7, name: 'Grifo' });

    expect(mockStorage.getChapters(7).map((chapter) => chapter.title)).toEqual(['A', 'B']);
    expect(Object.keys(localStorage).sort()).toEqual([
      'bestiary_7',
      'chapters_7',
      'magic_7',
      'notes_7',
      'timeline_7',
    ]);
  });

  it('lists linked entities for their home novel and every secondary novel', () => {
    mockStorage.saveNovel({ id: 1, title: 'Libro 1' });
    mockStorage.saveNovel({ id: 2, title: 'Libro 2' });
    const hero = mockStorage.saveCharacter({ novel_id: 1, name: 'Ana', secondary_novels: '[2]' });
    mockStorage.saveCharacter({ novel_id: 1, name: 'Beto', secondary_novels: [] });
    mockStorage.saveLocation({ novel_id: 2, name: 'Puerto', secondary_novels: [3] });

    const names = (records: Record<string, unknown>[]) => records.map((record) => record.name);
    expect(names(mockStorage.getCharacters(1))).toEqual(['Ana', 'Beto']);
    expect(names(mockStorage.getCharacters(2))).toEqual(['Ana']);
    expect(names(mockStorage.getCharacters([3]))).toEqual([]);
    expect(names(mockStorage.getLocations([1, 3]))).toEqual(['Puerto']);
    expect(mockStorage.getAllCharacters().map((c) => [c.name, c.novel_title])).toEqual([
      ['Ana', 'Libro 1'],
      ['Beto', 'Libro 1'],
    ]);

    // Moving the character to novel 2 moves its record, no copy stays behind.
    mockStorage.updateCharacter(hero.id, { novel_id: 2 });
    expect(names(mockStorage.getCharacters(1))).toEqual(['Beto']);
    expect(localStorage.getItem('characters_2')).toContain('Ana');

    mockStorage.deleteCharacter(hero.id);
    expect(names(mockStorage.getAllCharacters())).toEqual(['Beto']);
    expect(mockStorage.updateItem(12345, { name: 'x' })).toBeNull();
  });

  it('updates and deletes by id across novels', () => {
    const faction = mockStorage.saveFaction({ novel_id: 4, name: 'Gremio' });
    const updated = mockStorage.updateFaction(String(faction.id), { motto: 'Oro' });
    expect(updated).toMatchObject({ id: faction.id, name: 'Gremio', motto: 'Oro', created_at: faction.created_at });
    mockStorage.deleteFaction(faction.id);
    expect(mockStorage.getFactions(4)).toEqual([]);
  });

  it('keeps snapshots per chapter, newest first', () => {
    const older = mockStorage.saveSnapshot({ chapter_id: 9, note: 'v1' });
    mockStorage.saveSnapshot({ chapter_id: 9, note: 'v2' });
    expect(mockStorage.getSnapshots(9).map((s) => s.note)).toEqual(['v2', 'v1']);
    mockStorage.deleteSnapshot(older.id);
    expect(mockStorage.getSnapshots(9).map((s) => s.note)).toEqual(['v2']);
  });

  it('replaces the edge list and ignores a lexicon word already present in any case', () => {
    mockStorage.saveEdges(5, [{ id: 'e1', source: '1', target: '2' }]);
    mockStorage.saveEdges(5, [{ id: 'e2', source: '2', target: '3' }]);
    expect(mockStorage.getEdges(5)).toEqual([{ id: 'e2', source: '2', target: '3' }]);

    mockStorage.saveLexicon(5, { word: 'Eldoria' });
    const list = mockStorage.saveLexicon(5, { word: 'ELDORIA', type: 'fantasy' });
    expect(list).toHaveLength(1);
    expect(list[0]).toMatchObject({ word: 'Eldoria', type: 'fantasy', novel_id: 5 });
    mockStorage.deleteLexicon(5, list[0].id);
    expect(mockStorage.getLexicon(5)).toEqual([]);
  });

  it('gives default settings until some are stored, then merges changes', () => {
    expect(mockStorage.getSettings()).toEqual({
      name: 'Escritor Anónimo',
      alias: '@autor',
      avatar: null,
      socials: { twitter: '', instagram: '', web: '' },
      theme: 'dark',
      daily_goal: 1000,
      streak: 0,
      last_write_date: null,
    });
    mockStorage.updateSettings({ name: 'Lucía' });
    expect(mockStorage.getSettings()).toMatchObject({ name: 'Lucía', alias: '@autor' });
  });

  it('survives a damaged collection', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    localStorage.setItem('novels', '{oops');
    expect(mockStorage.getNovels()).toEqual([]);
  });

  it('refuses a per-novel record without its novel', () => {
    expect(() => mockStorage.saveChapter({ title: 'Huérfano' })).toThrow(/novel_id/);
  });
});
