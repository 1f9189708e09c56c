import type { CharacterRow, Profile } from './types';

/** A value counts when it is there, is not empty text and is not an empty list; blanks count as text. */
function isFilled(value: unknown): boolean {
  if (value === undefined || value === null || value === '') return false;
  return !(Array.isArray(value) && value.length === 0);
}

/**
 * "Perfil de Personaje": the share of eleven checks that pass, in whole per
 * cent. No field of the sheet edits the origin, so the sheet alone reaches 91.
 */
export function profileCompleteness(row: CharacterRow, profile: Profile): number {
  const checks = [
    row.name,
    row.role,
    row.biography,
    profile.vitals.age,
    profile.vitals.origin,
    profile.psychology.fears,
    profile.psychology.desires,
    profile.psychology.motivation,
    profile.narrative.arc,
    profile.gallery,
    profile.relationships,
  ];
  return Math.round((checks.filter(isFilled).length / checks.length) * 100);
}
