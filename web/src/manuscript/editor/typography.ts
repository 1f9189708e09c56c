import type { Editor } from '@tiptap/core';
import { TextSelection, type EditorState } from '@tiptap/pm/state';

export const EM_DASH = '—';
export const LATIN_QUOTES = '« »';
export const ELLIPSIS = '…';

/** Types the text over the selection, then leaves the cursor `back` characters before its end. */
export function insertTypography(editor: Editor, text: string, back = 0): void {
  editor
    .chain()
    .focus()
    .command(({ tr }) => {
      tr.insertText(text);
      if (back > 0) tr.setSelection(TextSelection.create(tr.doc, tr.selection.from - back));
      return true;
    })
    .run();
}

/** Latin quotation marks, with the cursor before the closing » so the writer types the quote. */
export function insertLatinQuotes(editor: Editor): void {
  insertTypography(editor, LATIN_QUOTES, 1);
}

/** The selected text with a blank between blocks, trimmed. */
export function selectedText(state: EditorState): string {
  const { from, to } = state.selection;
  return state.doc.textBetween(from, to, ' ').trim();
}
