import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ComponentType, type ReactNode } from 'react';
import { ConfirmationDialog, type ConfirmationOptions } from '../dialogs/ConfirmationDialog';
import { DailyGoalDialog, type DailyGoalOptions } from '../dialogs/DailyGoalDialog';
import { PromptDialog, type PromptOptions } from '../dialogs/PromptDialog';
import { Toasts, type Toast, type ToastType } from '../dialogs/Toasts';

interface DialogService {
  showToast(message: string, type?: ToastType, duration?: number): void;
  openConfirmation(options: ConfirmationOptions): void;
  openPrompt(options: PromptOptions): void;
  openDailyGoalModal(currentGoal: number, onSave: (goal: number) => void): void;
  openCreateNovelModal(onCreated?: () => void): void;
}

const ModalContext = createContext<DialogService | null>(null);

interface CreateNovelRequest {
  onCreated?: () => void;
}

/** The novel-creation dialog the app hands the frame; it closes itself through `onClose`. */
export interface CreateNovelDialogProps extends CreateNovelRequest {
  onClose(): void;
}

interface ModalProviderProps {
  children: ReactNode;
  /** Shown by `openCreateNovelModal`; the frame itself knows nothing of novels. */
  createNovelDialog?: ComponentType<CreateNovelDialogProps>;
}

/**
 * The app's dialogs and transient messages. One dialog of each kind is open
 * at a time; opening a kind again replaces its contents (the `key` makes
 * React build the dialog afresh rather than keep the old one's state).
 */
export function ModalProvider({ children, createNovelDialog: CreateNovelDialog }: ModalProviderProps) {
  const [toasts, setToasts] = useState<readonly Toast[]>([]);
  const shownToasts = useRef<readonly Toast[]>([]);
  const toastTimers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const [confirmation, setConfirmation] = useState<{ key: number; options: ConfirmationOptions } | null>(null);
  const [prompt, setPrompt] = useState<{ key: number; options: PromptOptions } | null>(null);
  const [dailyGoal, setDailyGoal] = useState<{ key: number; options: DailyGoalOptions } | null>(null);
  const [createNovelRequest, setCreateNovelRequest] = useState<{ key: number; request: CreateNovelRequest } | null>(null);
  const openings = useRef(0);

  useEffect(() => {
    const timers = toastTimers.current;
    return () => timers.forEach(clearTimeout);
  }, []);

  const updateToasts = useCallback((next: readonly Toast[]) => {
    shownToasts.current = next;
    setToasts(next);
  }, []);

  const showToast = useCallback(
    (message: string, type: ToastType = 'info', duration = 3000) => {
      // Read from the ref: two calls in the same tick must see each other.
      if (shownToasts.current.some((toast) => toast.message === message)) return;
      const toast: Toast = { id: `${Date.now()}${Math.random()}`, message, type, duration };
      updateToasts([...shownToasts.current, toast]);
      const timer = setTimeout(() => {
        toastTimers.current.delete(timer);
        updateToasts(shownToasts.current.filter((shown) => shown.id !== toast.id));
      }, duration);
      toastTimers.current.add(timer);
    },
    [updateToasts],
  );

  const service = useMemo<DialogService>(
    () => ({
      showToast,
      openConfirmation: (options) => setConfirmation({ key: ++openings.current, options }),
      openPrompt: (options) => setPrompt({ key: ++openings.current, options }),
      openDailyGoalModal: (currentGoal, onSave) => setDailyGoal({ key: ++openings.current, options: { currentGoal, onSave } }),
      openCreateNovelModal: (onCreated) => setCreateNovelRequest({ key: ++openings.current, request: { onCreated } }),
    }),
    [showToast],
  );

  const closeConfirmation = useCallback(() => setConfirmation(null), []);
  const closePrompt = useCallback(() => setPrompt(null), []);
  const closeDailyGoal = useCallback(() => setDailyGoal(null), []);
  const closeCreateNovel = useCallback(() => setCreateNovelRequest(null), []);

  return (
    <ModalContext.Provider value={service}>
      {children}
      <Toasts toasts={toasts} />
      {confirmation ? (
        <ConfirmationDialog key={confirmation.key} options={confirmation.options} onClose={closeConfirmation} />
      ) : null}
      {prompt ? <PromptDialog key={prompt.key} options={prompt.options} onClose={closePrompt} /> : null}
      {dailyGoal ? <DailyGoalDialog key={dailyGoal.key} options={dailyGoal.options} onClose={closeDailyGoal} /> : null}
      {createNovelRequest && CreateNovelDialog ? (
        <CreateNovelDialog key={createNovelRequest.key} {...createNovelRequest.request} onClose={closeCreateNovel} />
      ) : null}
    </ModalContext.Provider>
  );
}

export function useModals(): DialogService {
  const service = useContext(ModalContext);
  if (!service) throw new Error('useModals must be used within a ModalProvider');
  return service;
}
