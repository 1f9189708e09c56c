import type { NamedRow, NovelRow } from '../sheet/records';
import type { ModulePageInputs } from '../sheet/useModulePage';

interface LocationsPageProps extends ModulePageInputs {
  allNovels: readonly NovelRow[];
  cultures: readonly NamedRow[];
  factions: readonly NamedRow[];
  characters: readonly NamedRow[];
  events: readonly NamedRow[];
  onDataUpdate(): Promise<void>;
}

export function LocationsPage(_: LocationsPageProps) {
  return null;
}
