import type { jsPDF } from 'jspdf';
import sansUrl from './fonts/DejaVuSans.ttf?url';
import sansBoldUrl from './fonts/DejaVuSans-Bold.ttf?url';
import serifUrl from './fonts/DejaVuSerif.ttf?url';
import serifBoldUrl from './fonts/DejaVuSerif-Bold.ttf?url';
import serifBoldItalicUrl from './fonts/DejaVuSerif-BoldItalic.ttf?url';
import serifItalicUrl from './fonts/DejaVuSerif-Italic.ttf?url';

// The fonts a PDF is written in. The standard Times and Helvetica cover
// Windows-1252 only; a text with any other letter (Polish, Greek, Cyrillic,
// …) is written in DejaVu, embedded and subset, fetched from the bundle only
// then.

export type Family = 'serif' | 'sans';
export type FontStyle = 'normal' | 'bold' | 'italic' | 'bolditalic';

/** The font files by name, so tests can read them from disk instead of the bundle. */
export const FONT_FILES = {
  'DejaVuSerif.ttf': serifUrl,
  'DejaVuSerif-Bold.ttf': serifBoldUrl,
  'DejaVuSerif-Italic.ttf': serifItalicUrl,
  'DejaVuSerif-BoldItalic.ttf': serifBoldItalicUrl,
  'DejaVuSans.ttf': sansUrl,
  'DejaVuSans-Bold.ttf': sansBoldUrl,
} as const;
export type FontFile = keyof typeof FONT_FILES;

export type FontLoader = (file: FontFile) => Promise<Uint8Array>;

export const bundledFonts: FontLoader = async (file) => {
  const answer = await fetch(FONT_FILES[file]);
  if (!answer.ok) throw new Error(`Cannot load the font ${file}: ${answer.status}`);
  return new Uint8Array(await answer.arrayBuffer());
};

const EMBEDDED: ReadonlyArray<{ file: FontFile; family: Family; style: FontStyle }> = [
  { file: 'DejaVuSerif.ttf', family: 'serif', style: 'normal' },
  { file: 'DejaVuSerif-Bold.ttf', family: 'serif', style: 'bold' },
  { file: 'DejaVuSerif-Italic.ttf', family: 'serif', style: 'italic' },
  { file: 'DejaVuSerif-BoldItalic.ttf', family: 'serif', style: 'bolditalic' },
  { file: 'DejaVuSans.ttf', family: 'sans', style: 'normal' },
  { file: 'DejaVuSans-Bold.ttf', family: 'sans', style: 'bold' },
];

// Windows-1252 beyond Latin-1: what the standard fonts print besides U+0020–U+00FF.
const WIN_ANSI_EXTRA = new Set('€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ');

/** Whether the standard fonts can print every character of the text. */
export function fitsStandardFonts(text: string): boolean {
  for (const char of text) {
    const code = char.codePointAt(0)!;
    if (code === 10 || (code >= 0x20 && code <= 0x7e) || (code >= 0xa0 && code <= 0xff)) continue;
    if (!WIN_ANSI_EXTRA.has(char)) return false;
  }
  return true;
}

/** Shown where a font has no picture of a character. */
const MISSING = '\ufffd';
// Joiners and emoji variation selectors have no picture of their own.
const INVISIBLE = /[\u200d\ufe0e\ufe0f]/g;

function binaryString(bytes: Uint8Array): string {
  let text = '';
  for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  return text;
}

/** How one document names, measures and cleans its text. */
export interface PdfFonts {
  readonly unicode: boolean;
  use(doc: jsPDF, family: Family, style: FontStyle): void;
  /** The text as the chosen fonts can print it. */
  printable(text: string): string;
}

/** Sets the font only when it changes: jsPDF looks every font up again on each call. */
function fontSetter() {
  let current = '';
  return (doc: jsPDF, name: string, style: string) => {
    const key = `${name}\u0000${style}`;
    if (key === current) return;
    current = key;
    doc.setFont(name, style);
  };
}

export async function pdfFonts(doc: jsPDF, unicode: boolean, load: FontLoader): Promise<PdfFonts> {
  const setFont = fontSetter();
  if (!unicode) {
    return {
      unicode,
      use: (target, family, style) => setFont(target, family === 'serif' ? 'times' : 'helvetica', style),
      // Anything else cannot reach here: such a text makes the document Unicode.
      printable: (text) => text,
    };
  }
  const files = await Promise.all(EMBEDDED.map(({ file }) => load(file)));
  EMBEDDED.forEach(({ file, family, style }, index) => {
    doc.addFileToVFS(file, binaryString(files[index]!));
    doc.addFont(file, `DejaVu-${family}`, style, 'Identity-H');
  });
  doc.setFont('DejaVu-serif', 'normal');
  // Every DejaVu face covers the same letters closely enough; the serif decides.
  const codeMap = (doc.getFont() as unknown as { metadata: { cmap: { unicode: { codeMap: Record<number, number> } } } })
    .metadata.cmap.unicode.codeMap;
  return {
    unicode,
    use: (target, family, style) => {
      // DejaVu Sans ships here without its oblique faces.
      const sansStyle = style === 'bolditalic' ? 'bold' : style === 'italic' ? 'normal' : style;
      setFont(target, `DejaVu-${family}`, family === 'sans' ? sansStyle : style);
    },
    printable: (text) => {
      let out = '';
      for (const char of text.replace(INVISIBLE, '')) {
        const code = char.codePointAt(0)!;
        out += code === 10 || (code <= 0xffff && codeMap[code]) ? char : MISSING;
      }
      // One mark for a whole emoji sequence.
      return out.replace(/\ufffd+/g, MISSING);
    },
  };
}
