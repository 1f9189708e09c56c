import { Loader2, Save } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useSearchParams } from 'react-router';
import { readAutoBackup } from '../store/autoBackup';
import { backupDatabase, readBackupFile, replaceLibrary, SafetyCopyError } from '../store/backup';
import { InvalidBackupError, summarizeBackup, type BackupContents, type BackupSummary } from '../store/backupArchive';
import { hasHost } from '../store/bridge';
import { PageLayout } from '../ui/layout/PageLayout';
import { useModals } from '../ui/services/ModalProvider';
import { AiTab } from './AiTab';
import { ProfileTab } from './ProfileTab';
import { loadProfile, saveProfile, storeAvatar, type ProfileForm } from './profile';
import { ResultBanner, useResultBanner } from './ResultBanner';
import { RestorePreview } from './RestorePreview';
import { SystemTab } from './SystemTab';
import { VisualTab } from './VisualTab';
import './settings.css';

const TABS = [
  ['profile', 'Perfil'],
  ['system', 'Sistema y Datos'],
  ['ai', 'Laboratorio IA'],
  ['visual', 'Aspecto Visual'],
] as const;

const SAVE_RELOAD_MS = 1500;
const RESTORE_RELOAD_MS = 2000;
const SAFETY_FOLDER = 'Documentos/Quillmere/backups';
const RESTORE_FAILED = 'Error al restaurar. Archivo inválido.';

interface PendingRestore {
  contents: BackupContents;
  summary: BackupSummary;
}

/** The profile, AI, theme, backup and update settings, one tab each. */
export function SettingsScreen() {
  const [params, setParams] = useSearchParams();
  const tab = params.get('tab') ?? 'profile';
  const [form, setForm] = useState<ProfileForm | null>(null);
  const [saving, setSaving] = useState(false);
  const [restoring, setRestoring] = useState(false);
  const [pending, setPending] = useState<PendingRestore | null>(null);
  const [banner, showBanner, closeBanner] = useResultBanner();
  const { openConfirmation } = useModals();
  const reloadTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => {
    let active = true;
    loadProfile().then(
      (loaded) => active && setForm(loaded),
      (error: unknown) => {
        // The spinner stays: a form of defaults could be saved over the real row.
        console.error('Error loading settings:', error);
        if (active) showBanner('error', 'No se pudieron cargar los ajustes.');
      },
    );
    return () => {
      active = false;
      clearTimeout(reloadTimer.current);
    };
  }, [showBanner]);

  const reloadAfter = (ms: number) => {
    reloadTimer.current = setTimeout(() => window.location.reload(), ms);
  };

  const change = (changes: Partial<ProfileForm>) => setForm((current) => (current ? { ...current, ...changes } : current));

  const save = async () => {
    if (!form || saving) return;
    setSaving(true);
    try {
      await saveProfile(form);
      setSaving(false);
      showBanner('success', 'Perfil actualizado correctamente. Recargando...');
      reloadAfter(SAVE_RELOAD_MS);
    } catch (error) {
      console.error('Error saving settings:', error);
      setSaving(false);
      showBanner('error', 'No se pudieron guardar los ajustes. Inténtalo de nuevo.');
    }
  };

  const changeAvatar = async (file: File) => {
    try {
      const avatar = await storeAvatar(file);
      change({ avatar });
      showBanner('success', 'Miniatura de avatar actualizada (Pulsa guardar para confirmar)');
    } catch (error) {
      console.error('Avatar error:', error);
      showBanner('error', 'Error al procesar imagen');
    }
  };

  const backup = async () => {
    setSaving(true);
    try {
      if (await backupDatabase()) showBanner('success', 'Copia de seguridad guardada en Descargas');
      else showBanner('error', 'No se pudo generar el respaldo. Revisa la consola.');
    } catch (error) {
      console.error('Backup error:', error);
      showBanner('error', 'Error inesperado al crear respaldo');
    } finally {
      setSaving(false);
    }
  };

  const askRestore = (pickFile: () => void) =>
    openConfirmation({
      title: 'Restaurar Copia de Seguridad',
      message:
        'ADVERTENCIA: Esta acción REEMPLAZARÁ todos los datos actuales con los del archivo de respaldo. Todas las novelas, personajes y ajustes actuales se perderán permanentemente. ¿Estás seguro de continuar?',
      type: 'danger',
      confirmText: 'Sí, buscar archivo y restaurar',
      onConfirm: pickFile,
    });

  const restoreFailed = (error: unknown) => {
    console.error('Restoration failed:', error);
    const reason = error instanceof InvalidBackupError ? ` ${error.message}` : '';
    const text =
      error instanceof SafetyCopyError
        ? 'Error al restaurar: no se pudo guardar antes la copia de tu biblioteca actual. No se ha cambiado nada.'
        : RESTORE_FAILED + reason;
    showBanner('error', text);
    setRestoring(false);
  };

  // Read and checked before anything changes; the writer then sees what the file holds.
  const preview = async (read: () => Promise<BackupContents>) => {
    setRestoring(true);
    try {
      const contents = await read();
      setPending({ contents, summary: summarizeBackup(contents) });
    } catch (error) {
      restoreFailed(error);
    }
  };
  const fileChosen = (file: File) => preview(() => readBackupFile(file));
  const automaticChosen = (name: string) => preview(() => readAutoBackup(name));

  const restore = async (contents: BackupContents) => {
    try {
      await replaceLibrary(contents);
      showBanner('success', 'Backup restaurado. Recargando sistema...');
      reloadAfter(RESTORE_RELOAD_MS);
    } catch (error) {
      restoreFailed(error);
    }
  };

  const confirmRestore = (contents: BackupContents) => {
    setPending(null);
    void restore(contents);
  };

  const cancelRestore = () => {
    setPending(null);
    setRestoring(false);
  };

  const known = TABS.some(([value]) => value === tab);
  const content = (() => {
    if (!form) return null;
    switch (tab) {
      case 'profile':
        return <ProfileTab form={form} onChange={change} onAvatar={changeAvatar} onSave={save} saving={saving} />;
      case 'system':
        return (
          <SystemTab
            saving={saving}
            restoring={restoring}
            onBackup={backup}
            onRestore={askRestore}
            onFileChosen={fileChosen}
            onRestoreAutomatic={automaticChosen}
          />
        );
      case 'ai':
        return <AiTab form={form} onChange={change} />;
      default:
        return <VisualTab />;
    }
  })();

  return (
    <PageLayout>
      <div className="settings" data-testid="settings">
        <div className="screen-head">
          <div>
            <h1 className="screen-title">Ajustes</h1>
            <p className="muted">Gestiona tu perfil y los datos de tu sistema.</p>
          </div>
        </div>
        {form ? (
          <>
            <div className="settings-tabs" role="tablist">
              {TABS.map(([value, label]) => (
                <button
                  key={value}
                  type="button"
                  role="tab"
                  aria-selected={known && tab === value}
                  className={known && tab === value ? 'is-active' : ''}
                  onClick={() => setParams({ tab: value })}
                >
                  {label}
                </button>
              ))}
            </div>
            <div className="settings-content">{content}</div>
            {tab !== 'profile' ? (
              <button type="button" className="button button-primary settings-floating-save" disabled={saving} onClick={save}>
                <Save size={16} aria-hidden /> Guardar Ajustes
              </button>
            ) : null}
          </>
        ) : (
          <div className="loading-state" aria-busy="true">
            <Loader2 size={32} className="spin" aria-label="Cargando" />
          </div>
        )}
      </div>
      {pending ? (
        <RestorePreview
          summary={pending.summary}
          safetyFolder={hasHost() ? SAFETY_FOLDER : null}
          onConfirm={() => confirmRestore(pending.contents)}
          onClose={cancelRestore}
        />
      ) : null}
      <ResultBanner message={banner} onClose={closeBanner} />
    </PageLayout>
  );
}
