import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { useModals } from '../../ui/services/ModalProvider';
import {
  storeChapterFields,
  storeChapterText,
  storeNotebook,
  type Chapter,
  type ChapterFieldChanges,
  type NotebookChanges,
} from '../chapters';
import { Saver, type SaveState } from '../saving/saver';
import { combinedState } from '../saving/useSaveState';
import { IdleFollower } from './idleTask';
import { chapterTextSaver, goalReachedMessage, type ChapterText } from './chapterTextSaver';
import { forgetUnsavedText, keepUnsavedText } from './unsavedText';

export interface ChapterSavers {
  text: Saver<ChapterText>;
  fields: Saver<ChapterFieldChanges>;
  notebook: Saver<NotebookChanges>;
}

export interface ChapterSaverEvents {
  /** The text is stored; `revision` is the chapter's revision now. */
  onTextStored(html: string, wordCount: number, revision: number): void;
  /** A text save found another writer's text and kept it as a snapshot. */
  onConflict(): void;
}

const LEFT_UNSAVED = 'No se pudieron guardar tus últimos cambios del capítulo. Seguiremos intentándolo mientras la aplicación esté abierta.';

function mergeChanges<T extends object>(older: T, newer: T): T {
  return { ...older, ...newer };
}

/** Sends everything unsaved now; true when all of it is stored. */
export async function flushChapterSavers(savers: ChapterSavers): Promise<boolean> {
  const results = await Promise.all([savers.text.flush(), savers.fields.flush(), savers.notebook.flush()]);
  return results.every(Boolean);
}

export function discardChapterSavers(savers: ChapterSavers): void {
  savers.text.discard();
  savers.fields.discard();
  savers.notebook.discard();
}

/**
 * The open chapter's savers: its text, its detail fields and its notebook.
 * When the editor goes away by any other path than its own buttons (the
 * screen is left), what is pending is sent at once, and a failed write keeps
 * trying after the editor is gone.
 */
export function useChapterSavers(
  chapter: Pick<Chapter, 'id' | 'novel_id' | 'word_count' | 'revision'>,
  events: ChapterSaverEvents,
): ChapterSavers {
  const { showToast } = useModals();
  const eventsRef = useRef(events);
  useEffect(() => {
    eventsRef.current = events;
  }, [events]);

  const [savers] = useState<ChapterSavers>(() => {
    const row = { id: chapter.id, novel_id: chapter.novel_id };
    return {
      text: chapterTextSaver(chapter, {
        storeText: (save) => storeChapterText(row, save),
        onGoalReached: (streak) => showToast(goalReachedMessage(streak), 'success'),
        keepUnsaved: (text) => keepUnsavedText(chapter.id, text),
        onStored: (html, wordCount, stored) => {
          forgetUnsavedText(chapter.id);
          eventsRef.current.onTextStored(html, wordCount, stored.revision);
          if (stored.conflict) eventsRef.current.onConflict();
        },
      }),
      fields: new Saver<ChapterFieldChanges>({ write: (changes) => storeChapterFields(row, changes), merge: mergeChanges }),
      notebook: new Saver<NotebookChanges>({ write: (changes) => storeNotebook(row, changes), merge: mergeChanges }),
    };
  });

  // Leaving the screen some other way (the history's back): the writer is
  // told when the text did not make it; the tries go on in the background.
  useEffect(
    () => () => {
      void flushChapterSavers(savers).then((stored) => {
        if (!stored) showToast(LEFT_UNSAVED, 'warning');
      });
    },
    [savers, showToast],
  );
  return savers;
}

/**
 * The state of all three savers as one. Used by the small parts that show it
 * (indicator, failure notice), so that a change of state, such as the first
 * keystroke after a save, re-renders them and not the whole editor. With
 * `deferred` a change shows at the next idle moment instead of inside the
 * keystroke that made it.
 */
export function useChapterSaveState(savers: ChapterSavers, deferred = false): SaveState {
  const state = useMemo(() => {
    const all = [savers.text, savers.fields, savers.notebook];
    const follower = new IdleFollower(
      () => combinedState(all.map((saver) => saver.state)),
      (a, b) => a.phase === b.phase && a.error === b.error,
    );
    return {
      get: follower.get,
      subscribe(listener: () => void) {
        const stop = follower.subscribe(listener);
        const stops = all.map((saver) => saver.subscribe(deferred ? follower.request : follower.refresh));
        // A change between the render and now.
        follower.refresh();
        return () => {
          stop();
          stops.forEach((unsubscribe) => unsubscribe());
          follower.dispose();
        };
      },
    };
  }, [savers, deferred]);
  return useSyncExternalStore(state.subscribe, state.get);
}
