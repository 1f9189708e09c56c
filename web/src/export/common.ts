// File names of exported documents and their hand-off to the web view as a
// download, which the host saves in Downloads without overwriting a file.

export type PageLayout = 'letter' | 'novel';

/**
 * The title with every run of white space as one "_". Characters no file
 * system takes in a name (slashes, control characters) become "_" too.
 */
export function fileStem(title: string | null | undefined): string {
  const stem = (title ?? '')
    .replace(/\s+/g, '_')
    .replace(/[/\\\u0000-\u001f\u007f]/g, '_');
  return stem === '' || stem === '.' || stem === '..' ? 'Sin_titulo' : stem;
}

/** "La_sombra_del_faro_NOVEL.pdf" for a novel; chapters and EPUB books carry no layout. */
export function exportFileName(title: string | null | undefined, extension: 'pdf' | 'docx' | 'epub', layout?: PageLayout): string {
  const layoutPart = layout ? `_${layout.toUpperCase()}` : '';
  return `${fileStem(title)}${layoutPart}.${extension}`;
}

/** Hands finished bytes to the web view as a download under `name`. */
export function handOff(name: string, bytes: Uint8Array<ArrayBuffer> | Blob, type: string): void {
  const blob = bytes instanceof Blob ? bytes : new Blob([bytes], { type });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.download = name;
  link.href = url;
  link.style.display = 'none';
  document.body.append(link);
  link.click();
  link.remove();
  // The web view reads the blob after the click returns; give it time before letting it go.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

/** Lets the page paint and handle input between long steps. */
export function yieldToPage(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/** Reports "n of N" while a long export runs. */
export type Progress = (done: number, total: number) => void;

/** Chapters in ascending `order_index`; a stable sort, and rows without an index keep their order. */
export function inChapterOrder<T extends { order_index?: number | null }>(chapters: readonly T[]): T[] {
  return chapters
    .map((chapter, position) => ({ chapter, position }))
    .sort((a, b) => (a.chapter.order_index ?? 0) - (b.chapter.order_index ?? 0) || a.position - b.position)
    .map(({ chapter }) => chapter);
}

/** The novel as the exporters use it. */
export interface ExportNovel {
  id: number | string;
  title: string;
  description?: string | null;
  image?: string | null;
  language?: string | null;
  created_at?: string | null;
  /** The dialog's cover option is on and the novel has a cover. */
  includeCover: boolean;
}

export interface ExportChapter {
  title: string | null;
  content: string | null;
  order_index?: number | null;
  word_count?: number | null;
}

/** The dialog's switches and the progress report, shared by the novel exporters. */
export interface ExportOptions {
  /** Each chapter starts on a new page. */
  pageBreaks: boolean;
  pageNumbers: boolean;
  onProgress?: Progress;
}

export const DEFAULT_OPTIONS: ExportOptions = { pageBreaks: true, pageNumbers: true };
