import type { AnalysisResult } from '../ai/replies';
import type { CharacterRow, Profile } from './types';

/** What the character analysis sends: the working values, unsaved edits included. */
export function analysisData(row: CharacterRow, profile: Profile) {
  return {
    name: row.name,
    role: row.role,
    vitals: profile.vitals,
    traits: profile.traits,
    psychology: profile.psychology,
    biography: row.biography,
  };
}

/** The one number of an analysis the profile keeps: its complexity, unless missing or zero. */
export function withComplexity(profile: Profile, result: AnalysisResult): Profile {
  if (!result.complexity) return profile;
  return { ...profile, vitals: { ...profile.vitals, complexity: result.complexity } };
}
