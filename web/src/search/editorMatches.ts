import type { Editor } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import { useEffect } from 'react';
import { takePending } from './pendingMatches';
import { findTextMatches, searchWords } from './textMatches';
import './search.css';

const matchesKey = new PluginKey<DecorationSet>('searchMatches');

/** Marks every match of `typed` in the editor and selects the first; the number of matches. */
export function markMatches(editor: Editor, typed: string): number {
  const words = searchWords(typed);
  const decorations: Decoration[] = [];
  editor.state.doc.descendants((node, position) => {
    if (!node.isText) return true;
    for (const { from, to } of findTextMatches(node.text ?? '', words)) {
      decorations.push(Decoration.inline(position + from, position + to, { class: 'search-match' }));
    }
    return false;
  });
  const first = decorations[0];
  if (first) {
    // ProseMirror scrolls to the selection only while it holds the focus,
    // which a chapter just opened does not: the first mark is scrolled to
    // once it is drawn.
    requestAnimationFrame(() => {
      if (editor.isDestroyed) return;
      editor.commands.setTextSelection(first.from);
      editor.view.dom.querySelector('.search-match')?.scrollIntoView({ block: 'center' });
    });
  }
  if (editor.state.plugins.some((plugin) => plugin.spec.key === matchesKey)) editor.unregisterPlugin(matchesKey);
  editor.registerPlugin(
    new Plugin<DecorationSet>({
      key: matchesKey,
      state: {
        init: (_, state) => DecorationSet.create(state.doc, decorations),
        // The marks follow the text as it is edited, and are not searched for again.
        apply: (tr, set) => set.map(tr.mapping, tr.doc),
      },
      props: { decorations: (state) => matchesKey.getState(state) },
    }),
  );
  return decorations.length;
}

/** Marks the words a search result asked for when this chapter's editor opens from it. */
export function useSearchMatches(editor: Editor | null, chapterId: number): void {
  useEffect(() => {
    if (!editor || editor.isDestroyed) return;
    const mark = () => {
      const typed = takePending(chapterId);
      if (typed) markMatches(editor, typed);
    };
    // Until the editor has finished its own start, what it sets up could
    // still replace the selection.
    if (editor.isInitialized) {
      mark();
      return;
    }
    editor.on('create', mark);
    return () => {
      editor.off('create', mark);
    };
  }, [editor, chapterId]);
}
