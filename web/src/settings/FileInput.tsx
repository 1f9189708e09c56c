import type { RefObject } from 'react';

interface FileInputProps {
  inputRef: RefObject<HTMLInputElement | null>;
  accept: string;
  testId: string;
  onFile(file: File): void;
}

/** A hidden file picker opened through `inputRef`; cleared after each choice so the same file counts again. */
export function FileInput({ inputRef, accept, testId, onFile }: FileInputProps) {
  return (
    <input
      ref={inputRef}
      type="file"
      accept={accept}
      className="settings-file-input"
      data-testid={testId}
      onChange={(event) => {
        const file = event.target.files?.[0];
        event.target.value = '';
        if (file) onFile(file);
      }}
    />
  );
}
