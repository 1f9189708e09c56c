import { addUnique } from '../../characters/lists';

// A tag field keeps one text; its chips are the parts between commas.

export function splitTags(value: unknown): string[] {
  if (typeof value !== 'string') return [];
  return value
    .split(',')
    .map((part) => part.trim())
    .filter((part) => part !== '');
}

export const joinTags = (tags: readonly string[]): string => tags.join(', ');

/** Adds the trimmed text as a chip unless it is empty or already there. */
export const addTag = (value: unknown, typed: string): string => joinTags(addUnique(splitTags(value), typed));

export const removeTag = (value: unknown, index: number): string =>
  joinTags(splitTags(value).filter((_, at) => at !== index));

/** A suggestion button adds its word, or takes it away when present. */
export function toggleTag(value: unknown, word: string): string {
  const tags = splitTags(value);
  return joinTags(tags.includes(word) ? tags.filter((tag) => tag !== word) : [...tags, word]);
}
