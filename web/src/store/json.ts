/**
 * Tolerant reader for the JSON held in text columns and local storage.
 * Empty input and unparsable text give the fallback, so a damaged value
 * degrades to "nothing stored" instead of breaking the screen.
 */
export function safeParse<T>(value: unknown, fallback: T): T {
  if (value === undefined || value === null || value === '') return fallback;
  if (typeof value === 'object') return value as T;
  try {
    // A stored "null" would hand callers a null where they expect the
    // fallback's shape, so it counts as empty too.
    return (JSON.parse(String(value)) as T | null) ?? fallback;
  } catch (error) {
    console.error('Error parsing JSON:', value, error);
    return fallback;
  }
}
