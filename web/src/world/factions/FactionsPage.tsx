import type { NamedRow, NovelRow } from '../sheet/records';
import type { ModulePageInputs } from '../sheet/useModulePage';

interface FactionsPageProps extends ModulePageInputs {
  allNovels: readonly NovelRow[];
  locations: readonly NamedRow[];
  characters: readonly NamedRow[];
  items: readonly NamedRow[];
  loadData(): Promise<void>;
}

export function FactionsPage(_: FactionsPageProps) {
  return null;
}
