import { getDb, type Database } from '../store/db';
import { SEARCH_TABLE, applyQueuedChanges, decodeRowid, isIndexFault, rebuildSearchIndex, type SearchKind } from './searchIndex';

/** Marks the start and end of a match inside a snippet's text. */
export const MATCH_START = '\u0002';
export const MATCH_END = '\u0003';

export interface SearchHit {
  kind: SearchKind;
  id: number;
  novelId: number | null;
  title: string;
  /** Plain text around the first match, the matches between MATCH_START and MATCH_END. */
  snippet: string;
}

export interface SearchGroup {
  novelId: number | null;
  novelTitle: string;
  kind: SearchKind;
  hits: SearchHit[];
}

const RESULT_LIMIT = 30;
// Ranking scores every matching row before the limit applies. Past this many
// matches (a word nearly every chapter holds) that costs several times the
// rest of the search and tells little apart, so such hits come in library order.
const RANK_AT_MOST = 300;

/**
 * The index query for what the writer typed: every word must occur, the last
 * one as a prefix (it is still being typed) once it has two letters; the index
 * keeps prefixes of two and three letters, and a one-letter prefix would walk
 * the whole vocabulary. Words are quoted, so nothing the writer types is read
 * as query syntax. Null when there is nothing to look for.
 */
export function matchQuery(typed: string): string | null {
  const words = typed
    .normalize('NFC')
    .split(/[^\p{L}\p{N}]+/u)
    .filter((word) => word.length > 0);
  if (words.length === 0) return null;
  const last = words.length - 1;
  return words.map((word, index) => `"${word}"${index === last && [...word].length > 1 ? '*' : ''}`).join(' ');
}

const ENTITIES: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', nbsp: ' ', '#39': "'" };

/**
 * The snippet as plain text: markup removed, including a tag cut in half at
 * either end. A snippet left with no marked match matched only markup.
 */
export function plainSnippet(raw: string): string {
  return raw
    // Text never holds a bare '>' (it is stored as &gt;), so one before any '<' ends a cut tag.
    .replace(/^[^<]*>/, '')
    .replace(/<[^>]*(>|$)/g, ' ')
    .replace(/&(amp|lt|gt|quot|nbsp|#39);/g, (_, name: string) => ENTITIES[name] ?? '')
    .replace(/\s+/g, ' ')
    .trim();
}

interface IndexRow {
  rowid: number;
  novel_id: number | null;
  title: string;
  snip: string;
}

async function queryIndex(db: Database, query: string): Promise<IndexRow[]> {
  await applyQueuedChanges(db);
  const [{ matches }] = await db.select<{ matches: number }>(
    `SELECT count(*) AS matches FROM (SELECT rowid FROM ${SEARCH_TABLE} WHERE ${SEARCH_TABLE} MATCH ? LIMIT ${RANK_AT_MOST + 1})`,
    [query],
  );
  return db.select<IndexRow>(
    `SELECT rowid, novel_id, title, snippet(${SEARCH_TABLE}, -1, '${MATCH_START}', '${MATCH_END}', '…', 16) AS snip
       FROM ${SEARCH_TABLE} WHERE ${SEARCH_TABLE} MATCH ? ${matches <= RANK_AT_MOST ? 'ORDER BY rank' : ''} LIMIT ${RESULT_LIMIT}`,
    [query],
  );
}

/** The hits for what was typed, best first; a damaged or missing index is built again once. */
export async function searchLibrary(typed: string): Promise<SearchHit[]> {
  const query = matchQuery(typed);
  const db = await getDb();
  if (!query || !db) return [];
  let rows: IndexRow[];
  try {
    rows = await queryIndex(db, query);
  } catch (error) {
    if (!isIndexFault(error)) throw error;
    await rebuildSearchIndex(db);
    rows = await queryIndex(db, query);
  }
  const hits: SearchHit[] = [];
  for (const row of rows) {
    const source = decodeRowid(row.rowid);
    const snippet = plainSnippet(row.snip);
    if (!source || !snippet.includes(MATCH_START)) continue;
    hits.push({ ...source, novelId: row.novel_id, title: row.title, snippet });
  }
  return hits;
}

/** Hits grouped by novel, then by kind, in the order of each group's best hit. */
export async function groupHits(hits: readonly SearchHit[]): Promise<SearchGroup[]> {
  const db = await getDb();
  const novelIds = [...new Set(hits.map((hit) => hit.novelId).filter((id): id is number => id !== null))];
  const titles = new Map<number, string>();
  if (db && novelIds.length > 0) {
    const rows = await db.select<{ id: number; title: string }>(
      `SELECT id, title FROM novels WHERE id IN (${novelIds.map(() => '?').join(', ')})`,
      novelIds,
    );
    for (const row of rows) titles.set(row.id, row.title);
  }
  const groups = new Map<string, SearchGroup>();
  for (const hit of hits) {
    const key = `${hit.novelId ?? ''}:${hit.kind}`;
    let group = groups.get(key);
    if (!group) {
      group = { novelId: hit.novelId, novelTitle: (hit.novelId !== null && titles.get(hit.novelId)) || 'Sin novela', kind: hit.kind, hits: [] };
      groups.set(key, group);
    }
    group.hits.push(hit);
  }
  // Groups come in the order of their best hit; the stable sort then keeps a novel's groups together.
  const novelRank = (group: SearchGroup) => hits.findIndex((hit) => hit.novelId === group.novelId);
  return [...groups.values()].sort((a, b) => novelRank(a) - novelRank(b));
}
