import { useEffect, useRef, useState } from 'react';
import { useModals } from '../../ui/services/ModalProvider';
import { checkGoalReached, trackWritingActivity } from '../goals/writingActivity';
import { storeChapterText, type Chapter } from '../chapters';
import { ChapterTextSaver } from './textSaver';

export function goalReachedMessage(streak: number): string {
  return `¡Bravo! Objetivo diario alcanzado. Racha de ${streak} días.`;
}

/**
 * The open chapter's text save. Whatever ends the editing — closing the
 * editor, leaving the screen, closing or reloading the window — writes a
 * pending change at once instead of dropping it with the timer.
 */
export function useChapterTextSaver(
  chapter: Pick<Chapter, 'id' | 'novel_id' | 'word_count'>,
  onStored: (html: string, wordCount: number) => void,
): ChapterTextSaver {
  const { showToast } = useModals();
  const onStoredRef = useRef(onStored);
  useEffect(() => {
    onStoredRef.current = onStored;
  }, [onStored]);

  const [saver] = useState(
    () =>
      new ChapterTextSaver(chapter.word_count ?? 0, {
        trackWritingActivity,
        checkGoalReached,
        storeText: (html, wordCount) => storeChapterText(chapter, html, wordCount),
        onGoalReached: (streak) => showToast(goalReachedMessage(streak), 'success'),
        onStored: (html, wordCount) => onStoredRef.current(html, wordCount),
      }),
  );

  useEffect(() => {
    // The page is going away: the text goes out first, as its message is
    // the one sure to leave before the page does.
    const leave = () => void saver.flush({ textFirst: true });
    window.addEventListener('pagehide', leave);
    window.addEventListener('beforeunload', leave);
    return () => {
      window.removeEventListener('pagehide', leave);
      window.removeEventListener('beforeunload', leave);
      void saver.flush();
    };
  }, [saver]);

  return saver;
}
