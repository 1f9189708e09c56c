// A search result opens its chapter in the workspace; the words searched
// wait here until that chapter's editor exists, which then marks them and
// scrolls to the first. Kept apart from the editor's marking so the header's
// search box does not pull the editor's libraries into the first screen.

let pending: { chapterId: number; typed: string } | null = null;

export function markOnOpen(chapterId: number, typed: string): void {
  pending = { chapterId, typed };
}

/** The words waiting for this chapter, taken once. */
export function takePending(chapterId: number): string | null {
  if (pending?.chapterId !== chapterId) return null;
  const { typed } = pending;
  pending = null;
  return typed;
}
