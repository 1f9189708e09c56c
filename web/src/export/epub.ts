import { strToU8, zipSync, type Zippable } from 'fflate';
import { htmlToBlocks, SCENE_BREAK, type Block, type Run } from './blocks';
import { exportFileName, handOff, inChapterOrder, yieldToPage, type ExportChapter, type ExportNovel, type Progress } from './common';
import { COVER_EXTENSIONS, COVER_MEDIA_TYPES, loadCover, printableCover, type Cover } from './cover';

// EPUB 2 books: an OPF 2.0 package, an NCX table of contents and one XHTML
// 1.1 document per chapter, stored uncompressed in the EPUB container layout.

export const DEFAULT_AUTHOR = 'Escritor Anónimo';

/** Text for XML content and attribute values. */
export function xmlEscape(text: string): string {
  return text
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;')
    .replace(/[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]/g, '');
}

/** A 32-bit hash of the text, different for each seed. */
function hash32(text: string, seed: number): number {
  let h = seed ^ 0x9e3779b9;
  for (let index = 0; index < text.length; index++) h = Math.imul(h ^ text.charCodeAt(index), 0x5bd1e995) ^ (h >>> 15);
  h = Math.imul(h ^ (h >>> 13), 0xc2b2ae35);
  return (h ^ (h >>> 16)) >>> 0;
}

/**
 * The book's identifier: a UUID derived from the novel's id and creation
 * time, the same at every export of that novel and different between novels.
 */
export function bookIdentifier(novel: Pick<ExportNovel, 'id' | 'created_at'>): string {
  const key = `quillmere-novel|${novel.id}|${novel.created_at ?? ''}`;
  const hex = [1, 2, 3, 4].map((seed) => hash32(key, seed).toString(16).padStart(8, '0')).join('');
  // Version 8 (application-defined) and the RFC 4122 variant.
  const version = `8${hex.slice(13, 16)}`;
  const variant = ((parseInt(hex[16]!, 16) & 0x3) | 0x8).toString(16) + hex.slice(17, 20);
  return `urn:uuid:${hex.slice(0, 8)}-${hex.slice(8, 12)}-${version}-${variant}-${hex.slice(20, 32)}`;
}

/** The novel's language tag, or "es" when it has none or it is not a tag. */
export function bookLanguage(language: string | null | undefined): string {
  const tag = language?.trim() ?? '';
  return /^[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8})*$/.test(tag) ? tag : 'es';
}

const CONTAINER = `<?xml version="1.0" encoding="UTF-8"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
  <rootfiles>
    <rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>
  </rootfiles>
</container>`;

const STYLE = `
body { font-family: 'Times New Roman', serif; margin: 1em; }
h1 { text-align: center; page-break-before: always; }
h2 { text-align: center; margin-top: 2em; }
p { text-indent: 1.5em; margin-bottom: 0.5em; line-height: 1.5; }
.center { text-align: center; }
`;

function xhtml(title: string, body: string): string {
  return `<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.1//EN" "http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd">
<html xmlns="http://www.w3.org/1999/xhtml">
<head>
  <title>${xmlEscape(title)}</title>
  <link href="../Styles/style.css" rel="stylesheet" type="text/css"/>
</head>
<body>
${body}
</body>
</html>
`;
}

function runsXhtml(runs: readonly Run[]): string {
  return runs
    .map((run) => {
      let text = xmlEscape(run.text).replace(/\n/g, '<br/>');
      if (run.italic) text = `<em>${text}</em>`;
      if (run.bold) text = `<strong>${text}</strong>`;
      return text;
    })
    .join('');
}

/** The chapter text as XHTML 1.1 blocks: lists and quotations grouped, scene breaks centred. */
export function blocksXhtml(blocks: readonly Block[]): string {
  const out: string[] = [];
  let open: { list: number; tag: 'ul' | 'ol' } | 'quote' | null = null;
  let item: string[] = [];
  const closeItem = () => {
    if (item.length > 0) out.push(`<li>${item.join('<br/>')}</li>`);
    item = [];
  };
  const close = () => {
    closeItem();
    if (open === 'quote') out.push('</blockquote>');
    else if (open) out.push(`</${open.tag}>`);
    open = null;
  };
  for (const block of blocks) {
    if (block.kind === 'item') {
      if (open === null || open === 'quote' || open.list !== block.list) {
        close();
        const tag = block.ordered ? 'ol' : 'ul';
        out.push(block.depth > 0 ? `<${tag} style="margin-left: ${2 * block.depth}em">` : `<${tag}>`);
        open = { list: block.list, tag };
      }
      // A further paragraph of the same item carries no marker.
      if (block.marker) closeItem();
      item.push(runsXhtml(block.runs));
      continue;
    }
    if (block.kind === 'quote') {
      if (open !== 'quote') {
        close();
        out.push('<blockquote>');
        open = 'quote';
      }
      out.push(`<p>${runsXhtml(block.runs)}</p>`);
      continue;
    }
    close();
    if (block.kind === 'scene') out.push(`<p class="center" style="text-indent: 0">${SCENE_BREAK}</p>`);
    else if (block.kind === 'heading') {
      const level = Math.min(block.level + 2, 6);
      out.push(`<h${level}>${runsXhtml(block.runs)}</h${level}>`);
    } else {
      const style = block.align ? ` style="text-align: ${block.align}"` : '';
      out.push(`<p${style}>${runsXhtml(block.runs)}</p>`);
    }
  }
  close();
  return out.join('\n');
}

export interface EpubInput {
  novel: ExportNovel;
  chapters: readonly ExportChapter[];
  /** The cover to include, already loaded; null for none. */
  cover: Cover | null;
  author?: string | null;
  /** The export instant, written as the book's date. */
  now?: Date;
  onProgress?: Progress;
}

type Entry = [Uint8Array, { level: 0 }];
const stored = (content: string | Uint8Array): Entry => [typeof content === 'string' ? strToU8(content) : content, { level: 0 }];

export async function buildEpub({ novel, chapters, cover, author, now = new Date(), onProgress }: EpubInput): Promise<Uint8Array> {
  const title = novel.title;
  const identifier = bookIdentifier(novel);
  // Insertion order is archive order: "mimetype" first, folders before their files.
  const files: Zippable = {};
  files['mimetype'] = stored('application/epub+zip');
  files['META-INF/'] = stored(new Uint8Array(0));
  files['META-INF/container.xml'] = stored(CONTAINER);
  files['OEBPS/'] = stored(new Uint8Array(0));
  files['OEBPS/Styles/'] = stored(new Uint8Array(0));
  files['OEBPS/Styles/style.css'] = stored(STYLE);

  const manifest = [
    '<item id="style" href="Styles/style.css" media-type="text/css"/>',
    '<item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>',
    '<item id="titlepage" href="Text/titlepage.xhtml" media-type="application/xhtml+xml"/>',
  ];
  let coverImage = '';
  if (cover) {
    const name = `cover.${COVER_EXTENSIONS[cover.type]}`;
    files['OEBPS/Images/'] = stored(new Uint8Array(0));
    files[`OEBPS/Images/${name}`] = stored(cover.bytes);
    manifest.push(`<item id="cover-image" href="Images/${name}" media-type="${COVER_MEDIA_TYPES[cover.type]}"/>`);
    coverImage = `<div class="center"><img src="../Images/${name}" alt="${xmlEscape(title)}" style="max-width: 100%; height: auto;"/></div>\n`;
  }
  files['OEBPS/Text/'] = stored(new Uint8Array(0));
  files['OEBPS/Text/titlepage.xhtml'] = stored(xhtml(title, `<div class="center">\n${coverImage}<h1>${xmlEscape(title)}</h1>\n</div>`));

  const spine = ['<itemref idref="titlepage"/>'];
  const navPoints = [
    '<navPoint id="navPoint-1" playOrder="1"><navLabel><text>Cubierta</text></navLabel><content src="Text/titlepage.xhtml"/></navPoint>',
  ];
  const ordered = inChapterOrder(chapters);
  for (const [index, chapter] of ordered.entries()) {
    const k = index + 1;
    const chapterTitle = chapter.title || `Capítulo ${k}`;
    const body = `<h2>${xmlEscape(chapterTitle)}</h2>\n${blocksXhtml(htmlToBlocks(chapter.content))}`;
    files[`OEBPS/Text/chapter${k}.xhtml`] = stored(xhtml(chapterTitle, body));
    manifest.push(`<item id="chapter${k}" href="Text/chapter${k}.xhtml" media-type="application/xhtml+xml"/>`);
    spine.push(`<itemref idref="chapter${k}"/>`);
    navPoints.push(
      `<navPoint id="navPoint-${k + 1}" playOrder="${k + 1}"><navLabel><text>${xmlEscape(chapterTitle)}</text></navLabel><content src="Text/chapter${k}.xhtml"/></navPoint>`,
    );
    onProgress?.(k, ordered.length);
    if (k % 5 === 0) await yieldToPage();
  }

  // An empty description is left out: readers and checkers flag empty metadata.
  const description = novel.description?.trim() ? `\n    <dc:description>${xmlEscape(novel.description)}</dc:description>` : '';
  const coverMeta = cover ? '\n    <meta name="cover" content="cover-image"/>' : '';
  files['OEBPS/content.opf'] = stored(`<?xml version="1.0" encoding="utf-8"?>
<package xmlns="http://www.idpf.org/2007/opf" unique-identifier="BookId" version="2.0">
  <metadata xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:opf="http://www.idpf.org/2007/opf">
    <dc:title>${xmlEscape(title)}</dc:title>${description}
    <dc:language>${xmlEscape(bookLanguage(novel.language))}</dc:language>
    <dc:creator opf:role="aut">${xmlEscape(author?.trim() || DEFAULT_AUTHOR)}</dc:creator>
    <dc:date>${now.toISOString()}</dc:date>
    <dc:identifier id="BookId">${identifier}</dc:identifier>${coverMeta}
  </metadata>
  <manifest>
    ${manifest.join('\n    ')}
  </manifest>
  <spine toc="ncx">
    ${spine.join('\n    ')}
  </spine>
</package>
`);
  files['OEBPS/toc.ncx'] = stored(`<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE ncx PUBLIC "-//NISO//DTD ncx 2005-1//EN" "http://www.daisy.org/z3986/2005/ncx-2005-1.dtd">
<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1">
  <head>
    <meta name="dtb:uid" content="${identifier}"/>
    <meta name="dtb:depth" content="1"/>
    <meta name="dtb:totalPageCount" content="0"/>
    <meta name="dtb:maxPageNumber" content="0"/>
  </head>
  <docTitle><text>${xmlEscape(title)}</text></docTitle>
  <navMap>
    ${navPoints.join('\n    ')}
  </navMap>
</ncx>
`);
  return zipSync(files);
}

/**
 * The cover as the book stores it: the file's own bytes when it is a type
 * every EPUB 2 reader shows (PNG, JPEG, GIF), otherwise drawn again as PNG.
 */
async function bookCover(image: string): Promise<Cover | null> {
  const cover = await loadCover(image, 'EPUB Cover error');
  if (!cover || cover.type !== 'webp') return cover;
  return printableCover(cover);
}

/** Builds the book and hands it over; false (logged) when it cannot be built. */
export async function exportNovelAsEpub(
  request: ExportNovel,
  chapters: readonly ExportChapter[],
  includeCover = true,
  author?: string | null,
  onProgress?: Progress,
): Promise<boolean> {
  try {
    const cover = includeCover && request.image ? await bookCover(request.image) : null;
    const bytes = await buildEpub({ novel: request, chapters, cover, author, onProgress });
    handOff(exportFileName(request.title, 'epub'), bytes as Uint8Array<ArrayBuffer>, 'application/epub+zip');
    return true;
  } catch (error) {
    console.error('EPUB Export Error:', error);
    return false;
  }
}
