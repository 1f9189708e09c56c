import type { CharacterRow, Profile } from '../types';

/** The sheet's two working copies and the ways its sections change them. */
export interface SheetEditing {
  row: CharacterRow;
  profile: Profile;
  changeRow(change: Partial<CharacterRow>): void;
  changeProfile(change: (profile: Profile) => Profile): void;
}

type Group = 'vitals' | 'physical' | 'psychology' | 'narrative' | 'visuals';

/** Changes some members of one group of the profile. */
export function changeGroup<G extends Group>(editing: SheetEditing, group: G, change: Partial<Profile[G]>): void {
  editing.changeProfile((profile) => ({ ...profile, [group]: { ...profile[group], ...change } }));
}
