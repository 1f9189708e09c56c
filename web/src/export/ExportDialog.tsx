import { BookOpen, FileText, FileType, Loader2, Printer } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { DialogFrame, DialogHeading } from '../ui/dialogs/DialogFrame';
import { useModals } from '../ui/services/ModalProvider';
import { exportNovel, INITIAL_CHOICES, SUCCESS_MESSAGES, type ExportChoices, type ExportFormat, type NovelToExport } from './actions';
import type { PageLayout } from './common';
import './export.css';

const FORMATS: ReadonlyArray<{ value: ExportFormat; label: string; detail: string; icon: ReactNode }> = [
  { value: 'pdf', label: 'PDF', detail: 'Estándar', icon: <FileText size={22} aria-hidden /> },
  { value: 'docx', label: 'Word', detail: '(DOCX)', icon: <FileType size={22} aria-hidden /> },
  { value: 'epub', label: 'E-Book', detail: '(EPUB)', icon: <BookOpen size={22} aria-hidden /> },
];

const LAYOUTS: ReadonlyArray<{ value: PageLayout; label: string; hint: string }> = [
  { value: 'letter', label: 'Tamaño Carta (8.5" x 11")', hint: 'Formato estándar para documentos compartibles.' },
  { value: 'novel', label: 'Formato Novela (6" x 9")', hint: 'Ajusta márgenes y tipografía para impresión directa.' },
];

interface SwitchProps {
  label: string;
  checked: boolean;
  disabled?: boolean;
  note?: string;
  onChange(checked: boolean): void;
}

function Switch({ label, checked, disabled, note, onChange }: SwitchProps) {
  return (
    <label className={`switch-row export-switch${disabled ? ' is-disabled' : ''}`}>
      <span>
        <span className="export-switch-label">{label}</span>
        {note ? <span className="muted small export-note">{note}</span> : null}
      </span>
      <input
        type="checkbox"
        role="switch"
        className="switch"
        checked={checked}
        disabled={disabled}
        onChange={(event) => onChange(event.target.checked)}
      />
    </label>
  );
}

interface ExportDialogProps {
  novel: NovelToExport;
  choices: ExportChoices;
  onChoicesChange(choices: ExportChoices): void;
  onClose(): void;
}

/** "Exportar Obra": format, options and print size, then the export with its progress. */
export function ExportDialog({ novel, choices, onChoicesChange, onClose }: ExportDialogProps) {
  const { showToast } = useModals();
  const [busy, setBusy] = useState<{ done: number; total: number } | null>(null);
  const hasCover = Boolean(novel.image);
  const change = (changes: Partial<ExportChoices>) => onChoicesChange({ ...choices, ...changes });
  const printable = choices.format !== 'epub';
  const layout = LAYOUTS.find((option) => option.value === choices.layout) ?? LAYOUTS[0]!;

  const start = async () => {
    setBusy({ done: 0, total: 0 });
    try {
      const handedOver = await exportNovel(novel, choices, (done, total) => setBusy({ done, total }));
      if (handedOver) showToast(SUCCESS_MESSAGES[choices.format], 'success');
      onClose();
    } catch (error) {
      console.error('Export failed', error);
    } finally {
      setBusy(null);
    }
  };

  return (
    <DialogFrame onClose={onClose} className="export-dialog" testId="export-dialog">
      {(titleId) => (
        <>
          <DialogHeading
            icon={<Printer size={22} aria-hidden />}
            iconTone="tone-brand"
            titleId={titleId}
            title="Exportar Obra"
            subtitle="Convierte tu historia en un archivo profesional."
          />
          <div className="export-formats" role="group" aria-label="Formato">
            {FORMATS.map((format) => (
              <button
                key={format.value}
                type="button"
                data-format={format.value}
                className={`export-format${choices.format === format.value ? ' is-active' : ''}`}
                aria-pressed={choices.format === format.value}
                onClick={() => change({ format: format.value })}
              >
                {format.icon}
                <strong>{format.label}</strong>
                <span className="muted small">{format.detail}</span>
              </button>
            ))}
          </div>

          <section className="export-section">
            <h3 className="field-label">Opciones de Compilación</h3>
            <Switch
              label="Incluir Portada del Proyecto"
              checked={choices.cover && hasCover}
              disabled={!hasCover}
              note={hasCover ? undefined : 'No se ha definido una portada en la configuración.'}
              onChange={(cover) => change({ cover })}
            />
            <Switch label="Salto de página por capítulo" checked={choices.pageBreaks} onChange={(pageBreaks) => change({ pageBreaks })} />
            <Switch label="Incluir numeración de páginas" checked={choices.pageNumbers} onChange={(pageNumbers) => change({ pageNumbers })} />
          </section>

          {printable ? (
            <section className="export-section" data-testid="export-sizes">
              <h3 className="field-label">Dimensiones de Impresión</h3>
              <div className="export-layouts" role="group" aria-label="Dimensiones de Impresión">
                {LAYOUTS.map((option) => (
                  <button
                    key={option.value}
                    type="button"
                    data-layout={option.value}
                    className={`export-layout${choices.layout === option.value ? ' is-active' : ''}`}
                    aria-pressed={choices.layout === option.value}
                    onClick={() => change({ layout: option.value })}
                  >
                    {option.label}
                  </button>
                ))}
              </div>
              <p className="muted small">{layout.hint}</p>
            </section>
          ) : null}

          <button type="button" className="button button-primary export-start" disabled={busy !== null} onClick={() => void start()}>
            {busy ? (
              <>
                <Loader2 size={16} className="spin" aria-hidden /> Generando archivo...
              </>
            ) : (
              'Comenzar Exportación'
            )}
          </button>
          {busy && busy.total > 0 ? (
            <p className="muted small export-progress" role="status" data-testid="export-progress">
              Capítulo {busy.done} de {busy.total}
            </p>
          ) : null}
        </>
      )}
    </DialogFrame>
  );
}

/**
 * The export dialog of one screen: the last choices stay while the screen
 * is open, and each new visit starts from the initial ones.
 */
export function useExportDialog() {
  const [novel, setNovel] = useState<NovelToExport | null>(null);
  const [choices, setChoices] = useState<ExportChoices>(INITIAL_CHOICES);
  const dialog = novel ? (
    <ExportDialog novel={novel} choices={choices} onChoicesChange={setChoices} onClose={() => setNovel(null)} />
  ) : null;
  return { openExport: setNovel, exportDialog: dialog };
}
