import type { Extensions } from '@tiptap/core';
import TextAlign from '@tiptap/extension-text-align';
import { Placeholder } from '@tiptap/extensions';
import StarterKit from '@tiptap/starter-kit';

export const EDITOR_PLACEHOLDER = 'Empieza a escribir tu historia...';

/**
 * The chapter's node and mark set. Everything is the usual HTML form, so a
 * chapter's `content` stays plain HTML that the exporters can read. The
 * trailing paragraph (StarterKit's, inserted after any other last block)
 * always leaves a place to type after a heading, list, quotation or rule.
 */
export function chapterExtensions(extra: Extensions = []): Extensions {
  return [
    StarterKit.configure({
      heading: { levels: [1, 2, 3, 4, 5, 6] },
      undoRedo: { depth: 100, newGroupDelay: 500 },
      link: {
        autolink: true,
        linkOnPaste: true,
        openOnClick: true,
        HTMLAttributes: { target: '_blank', rel: 'noopener noreferrer' },
      },
    }),
    TextAlign.configure({ types: ['heading', 'paragraph'], alignments: ['left', 'center', 'right', 'justify'] }),
    Placeholder.configure({ placeholder: EDITOR_PLACEHOLDER }),
    ...extra,
  ];
}
