import { afterEach, describe, expect, it, vi } from 'vitest';
import { analysisData, withComplexity } from './analysis';
import { profileCompleteness } from './completeness';
import { newCastDraft, newPageDraft } from './characterData';
import { DEFAULT_COLORS, DEFAULT_SLOTS, DEFAULT_TRAITS, SAMPLE_TAGS, linkedNovelIds, openProfile, rowForSave } from './profile';
import type { CharacterRow, Profile } from './types';

afterEach(() => vi.restoreAllMocks());

const withMetadata = (metadata: unknown, extra: CharacterRow = {}): CharacterRow => ({
  name: 'Aria',
  ...extra,
  metadata: JSON.stringify(metadata),
});

describe('opening a character', () => {
  it('gives a draft without metadata every default', () => {
    const profile = openProfile(newCastDraft(3));
    expect(profile).toEqual({
      tags: SAMPLE_TAGS,
      traits: DEFAULT_TRAITS,
      visuals: { colors: DEFAULT_COLORS },
      vitals: { age: '', height: '', origin: '', archetype: '', nicknames: '', rank: '', faction_ids: [] },
      physical: { hair: '', eyes: '', skin: '', build: '', accessories: '', impression: '' },
      psychology: {
        fears: '',
        desires: '',
        motivation: '',
        alignment: 'Neutral',
        stability: 50,
        arquetype: '',
        virtue: '',
        flaw: '',
      },
      narrative: { arc: 'Crecimiento', quote: '', incitingIncident: '', gravity: 50 },
      relationships: [],
      customAttributes: [],
      loadout: DEFAULT_SLOTS,
      secondary_novels: [],
    });
  });

  it('gives the character page draft no tags, no colours and the default traits', () => {
    const profile = openProfile(newPageDraft('', [{ id: 1, title: 'A' }]));
    expect([profile.tags, profile.visuals.colors, profile.traits]).toEqual([[], [], DEFAULT_TRAITS]);
  });

  it.each<[string, unknown, (profile: Profile) => unknown, unknown]>([
    ['an empty trait list by the defaults', { traits: [] }, (p) => p.traits, DEFAULT_TRAITS],
    ['an empty tag list as it is', { tags: [] }, (p) => p.tags, []],
    ['a non-list tag member by the samples', { tags: 'x' }, (p) => p.tags, SAMPLE_TAGS],
    ['English tags in Spanish', { tags: ['Cynical', 'Orphan', 'Ex-Military', 'Technician', 'Own'] }, (p) => p.tags,
      ['Cínico', 'Huérfano', 'Ex-Militar', 'Técnico', 'Own']],
    ['the single faction as a list', { vitals: { faction_id: 4 } }, (p) => p.vitals.faction_ids, [4]],
    ['a faction list over the single faction', { vitals: { faction_id: 4, faction_ids: [5, 6] } },
      (p) => p.vitals.faction_ids, [5, 6]],
    ['a stored visuals object whole', { visuals: { colors: ['#000000'], color_key: '#111111' } }, (p) => p.visuals,
      { colors: ['#000000'], color_key: '#111111' }],
    ['a visuals object without colours with an empty palette', { visuals: { color_key: '#111111' } },
      (p) => p.visuals.colors, []],
    ['stored groups over their defaults', { psychology: { fears: 'agua', extra: 1 }, narrative: { gravity: 0 } },
      (p) => [p.psychology.fears, p.psychology.alignment, p.psychology.extra, p.narrative.gravity, p.narrative.arc],
      ['agua', 'Neutral', 1, 0, 'Crecimiento']],
    ['an empty stored loadout as it is', { loadout: [] }, (p) => p.loadout, []],
    ['the gallery and unknown members unchanged', { gallery: [{ id: 'gal_1' }], future: { a: 1 } },
      (p) => [p.gallery, p.future], [[{ id: 'gal_1' }], { a: 1 }]],
    ['older comma-separated accessories as stored', { physical: { accessories: 'anillo, capa' } },
      (p) => p.physical.accessories, 'anillo, capa'],
  ])('takes %s', (_, metadata, pick, expected) => {
    expect(pick(openProfile(withMetadata(metadata)))).toEqual(expected);
  });

  it('translates English trait poles and keeps the rest of each trait', () => {
    const traits = [
      { id: 't9', name: 'Introverted', secondaryName: 'Extroverted', value: 3, type: 'scale' },
      { id: 't8', name: 'Honest', secondaryName: 'Deceptive', value: -2, type: 'scale' },
      { id: 't7', name: 'Cautious', secondaryName: 'Reckless', value: 0, type: 'scale' },
      { id: 't6', name: 'Chaotic', secondaryName: 'Lawful', value: 1, type: 'scale' },
    ];
    expect(openProfile(withMetadata({ traits })).traits.map((t) => [t.id, t.name, t.secondaryName, t.value])).toEqual([
      ['t9', 'Introvertido', 'Extrovertido', 3],
      ['t8', 'Honesto', 'Engañoso', -2],
      ['t7', 'Cauto', 'Temerario', 0],
      ['t6', 'Caótico', 'Legal', 1],
    ]);
  });

  it.each<[string, CharacterRow['secondary_novels'], unknown[]]>([
    ['text', '[2, 5]', [2, 5]],
    ['a list', [7], [7]],
    ['empty text', '', []],
    ['null', null, []],
  ])('reads linked novels given as %s', (_, value, expected) => {
    expect(openProfile({ secondary_novels: value }).secondary_novels).toEqual(expected);
  });

  it('starts bare on unreadable metadata, keeping readable linked novels', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const profile = openProfile({ metadata: '{broken', secondary_novels: '[2]' });
    expect(error).toHaveBeenCalledWith('Error parsing metadata', expect.anything());
    expect([profile.tags, profile.traits, profile.visuals.colors, profile.relationships, profile.secondary_novels]).toEqual([
      [],
      [],
      [],
      [],
      [2],
    ]);
    expect([profile.psychology.alignment, profile.loadout]).toEqual(['Neutral', DEFAULT_SLOTS]);
  });

  it('keeps readable metadata when only the linked novels are unreadable', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const profile = openProfile({ metadata: JSON.stringify({ tags: ['a'] }), secondary_novels: 'nope' });
    expect([profile.tags, profile.secondary_novels]).toEqual([['a'], []]);
  });

  it('treats metadata that is not an object as unreadable', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(openProfile({ metadata: '[1, 2]' }).tags).toEqual([]);
  });
});

describe('handing a character back', () => {
  it('stores linked novels in their column and the rest of the profile in metadata', () => {
    const row: CharacterRow = { id: 4, name: 'Aria', novel_title: 'Joined', metadata: '{}', secondary_novels: '[]' };
    const profile = { ...openProfile(withMetadata({ future: 1 })), secondary_novels: [2, 3] };
    const saved = rowForSave(row, profile);
    expect(saved.secondary_novels).toBe('[2,3]');
    const metadata = JSON.parse(String(saved.metadata)) as Record<string, unknown>;
    expect(metadata).not.toHaveProperty('secondary_novels');
    expect([metadata.future, saved.novel_title, saved.id]).toEqual([1, 'Joined', 4]);
  });

  it('reopens what it handed back unchanged', () => {
    const profile = openProfile(withMetadata({ tags: ['x'], vitals: { age: '30' } }, { secondary_novels: '[9]' }));
    expect(openProfile(rowForSave({ name: 'Aria' }, profile))).toEqual(profile);
  });
});

describe('linked novels of a stored row', () => {
  it.each([
    ['[]', 0],
    ['', 0],
    [null, 0],
    ['not json', 0],
    ['[3]', 1],
  ])('%s holds %i', (value, count) => {
    expect(linkedNovelIds(value)).toHaveLength(count);
  });
});

describe('profile completeness', () => {
  const filled = (): [CharacterRow, Profile] => {
    const row: CharacterRow = { name: 'Aria', role: 'Villano', biography: 'Nació.' };
    const profile = openProfile(
      withMetadata({
        vitals: { age: '30', origin: 'Norte' },
        psychology: { fears: 'a', desires: 'b', motivation: 'c' },
        gallery: [{ id: 'gal_1', url: '', title: '', description: '' }],
        relationships: [{ targetId: 'character-2', type: 'Amistad', description: '' }],
      }),
    );
    return [row, profile];
  };

  it.each<[string, CharacterRow, number]>([
    ['a new cast panel draft', newCastDraft(1), 18],
    ['a draft named "Nuevo Personaje"', newPageDraft('', []), 27],
  ])('counts %s as %i %%', (_, draft, percent) => {
    expect(profileCompleteness(draft, openProfile(draft))).toBe(percent);
  });

  it('reaches 100 % with every check, and 91 % without the origin', () => {
    const [row, profile] = filled();
    expect(profileCompleteness(row, profile)).toBe(100);
    profile.vitals.origin = '';
    expect(profileCompleteness(row, profile)).toBe(91);
  });

  it('counts blanks as filled but empty lists and empty text as missing', () => {
    const [row, profile] = filled();
    expect(profileCompleteness({ ...row, biography: '   ' }, profile)).toBe(100);
    expect(profileCompleteness({ ...row, biography: '' }, { ...profile, gallery: [], relationships: [] })).toBe(73);
  });
});

describe('the character analysis', () => {
  const profile = openProfile(withMetadata({ vitals: { complexity: 3 } }));

  it('sends the working name, role, vitals, traits, psychology and biography, in that order', () => {
    const data = analysisData({ name: 'Aria', role: 'Villano', biography: 'Nació.', image: 'x' }, profile);
    expect(Object.keys(data)).toEqual(['name', 'role', 'vitals', 'traits', 'psychology', 'biography']);
    expect([data.vitals, data.traits]).toEqual([profile.vitals, profile.traits]);
  });

  it.each([
    [8, 8],
    [0, 3],
    [undefined, 3],
  ])('keeps the complexity %j of a result as %i', (complexity, kept) => {
    expect(withComplexity(profile, { complexity, risks: [], suggestions: [] }).vitals.complexity).toBe(kept);
  });
});
