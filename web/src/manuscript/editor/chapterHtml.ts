import { DOMSerializer, type Node as ProseMirrorNode, type Schema } from '@tiptap/pm/model';

// HTML per top-level block. Nodes are immutable and an edit shares every
// untouched block with the document before it, so a save after a pause
// writes out only the blocks that changed since the last one, not the whole
// chapter.
const blockHtml = new WeakMap<ProseMirrorNode, string>();
const serializers = new WeakMap<Schema, DOMSerializer>();
let container: HTMLElement | null = null;

function serializerOf(schema: Schema): DOMSerializer {
  let serializer = serializers.get(schema);
  if (!serializer) {
    serializer = DOMSerializer.fromSchema(schema);
    serializers.set(schema, serializer);
  }
  return serializer;
}

function serializeBlock(block: ProseMirrorNode): string {
  // A detached element of a document of its own, as the editor's getHTML
  // serialises: nothing is rendered or laid out.
  container ??= document.implementation.createHTMLDocument().createElement('div');
  container.appendChild(serializerOf(block.type.schema).serializeNode(block));
  const html = container.innerHTML;
  container.textContent = '';
  return html;
}

/**
 * The document's HTML, byte for byte what the editor's getHTML() gives: an
 * element's inner HTML is its children's HTML one after the other, and no
 * mark spans two top-level blocks.
 */
export function documentHtml(doc: ProseMirrorNode): string {
  let html = '';
  doc.forEach((block) => {
    let part = blockHtml.get(block);
    if (part === undefined) {
      part = serializeBlock(block);
      blockHtml.set(block, part);
    }
    html += part;
  });
  return html;
}
