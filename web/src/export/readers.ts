// Test support: the programs that open exported files the way a reader
// would (pdftotext, pdfinfo, epubcheck, LibreOffice), each run in a
// temporary folder that also serves as its HOME.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { FontLoader } from './pdfFonts';

/** The bundled fonts read from the source folder, as the page would fetch them. */
export const fontsFromDisk: FontLoader = async (file) => new Uint8Array(readFileSync(path.join(import.meta.dirname, 'fonts', file)));

export interface ReaderFolder {
  readonly dir: string;
  write(name: string, bytes: Uint8Array): string;
  run(program: string, args: readonly string[]): string;
  remove(): void;
}

export function readerFolder(): ReaderFolder {
  const dir = mkdtempSync(path.join(tmpdir(), 'quillmere-export-'));
  return {
    dir,
    write: (name, bytes) => {
      const file = path.join(dir, name);
      writeFileSync(file, bytes);
      return file;
    },
    run: (program, args) =>
      execFileSync(program, args, {
        cwd: dir,
        encoding: 'utf8',
        env: { ...process.env, HOME: dir, LC_ALL: 'C.UTF-8' },
        maxBuffer: 64 * 1024 * 1024,
        stdio: ['ignore', 'pipe', 'pipe'],
      }),
    remove: () => rmSync(dir, { recursive: true, force: true }),
  };
}

/** pdfinfo's fields, with the page size of every page in points. */
export function pdfInfo(folder: ReaderFolder, file: string) {
  const text = folder.run('pdfinfo', ['-l', '9999', file]);
  const pages = [...text.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((match) => [Number(match[1]), Number(match[2])]);
  return { text, pages };
}

export function pdfText(folder: ReaderFolder, file: string): string {
  return folder.run('pdftotext', ['-enc', 'UTF-8', file, '-']);
}

/** The text with runs of white space as one space, to compare across line wraps. */
export const flat = (text: string) => text.replace(/\s+/g, ' ').trim();
