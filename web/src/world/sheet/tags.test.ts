import { describe, expect, it } from 'vitest';
import { addTag, removeTag, splitTags, toggleTag } from './tags';

describe('the tag field', () => {
  it.each([
    ['splits and trims, dropping empty parts', () => splitTags(' Gélido, ,Árido ,'), ['Gélido', 'Árido']],
    ['adds a trimmed new chip', () => addTag('Gélido', '  Árido '), 'Gélido, Árido'],
    ['ignores a chip already there', () => addTag('Gélido, Árido', 'Árido'), 'Gélido, Árido'],
    ['ignores an empty chip', () => addTag('', '   '), ''],
    ['removes by position', () => removeTag('A, B, C', 1), 'A, C'],
    ['a suggestion adds its word', () => toggleTag('A', 'Jungla'), 'A, Jungla'],
    ['a suggestion present is taken away', () => toggleTag('Jungla, A', 'Jungla'), 'A'],
  ])('%s', (_, run, expected) => {
    expect(run()).toEqual(expected);
  });
});
