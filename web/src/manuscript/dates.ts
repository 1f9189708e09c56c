/** SQLite's CURRENT_TIMESTAMP text is UTC without a zone; the fallback store keeps ISO text. */
export function parseStoredTime(value: string | null | undefined): Date | null {
  if (!value) return null;
  const iso = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/.test(value) ? `${value.replace(' ', 'T')}Z` : value;
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** A stored time as a date in the writer's locale, or nothing when it cannot be read. */
export function formatStoredDate(value: string | null | undefined): string {
  return parseStoredTime(value)?.toLocaleDateString() ?? '';
}
