import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ChapterTextSaver, SAVE_DELAY_MS, type TextSaveSteps } from './textSaver';

type Call = [string, ...unknown[]];

function recordingSteps(options: { goalAt?: number; failStore?: boolean; failTrack?: boolean } = {}) {
  const calls: Call[] = [];
  let tracked = 0;
  const steps: TextSaveSteps = {
    async trackWritingActivity(words) {
      calls.push(['track', words]);
      if (options.failTrack) throw new Error('track failed');
      tracked += words;
    },
    async checkGoalReached() {
      calls.push(['check']);
      const reached = options.goalAt !== undefined && tracked >= options.goalAt && !calls.some(([name]) => name === 'goal');
      return { reached, streak: reached ? 3 : 0 };
    },
    async storeText(html, wordCount) {
      calls.push(['store', html, wordCount]);
      if (options.failStore) throw new Error('store failed');
    },
    onGoalReached: (streak) => calls.push(['goal', streak]),
    onStored: (html, wordCount) => calls.push(['stored', html, wordCount]),
  };
  return { steps, calls };
}

/** Lets the pause run out and the save's awaited steps settle. */
async function pause() {
  await vi.advanceTimersByTimeAsync(SAVE_DELAY_MS);
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the chapter text save', () => {
  it('writes three quick changes once, with the last text', async () => {
    const { steps, calls } = recordingSteps();
    const saver = new ChapterTextSaver(0, steps);
    saver.change('<p>a</p>', 1);
    await vi.advanceTimersByTimeAsync(400);
    saver.change('<p>a b</p>', 2);
    await vi.advanceTimersByTimeAsync(999);
    saver.change('<p>a b c</p>', 3);
    await vi.advanceTimersByTimeAsync(999);
    expect(calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls.filter(([name]) => name === 'store')).toEqual([['store', '<p>a b c</p>', 3]]);
  });

  it.each<[string, number, Array<[string, number]>, Array<number | null>]>([
    ['two words, one deleted, one retyped', 0, [['<p>uno dos</p>', 2], ['<p>uno</p>', 1], ['<p>uno tres</p>', 2]], [2, null, 1]],
    ['one word added to a saved chapter', 4, [['<p>a b c d e</p>', 5]], [1]],
    ['an unchanged count', 4, [['<p>a b c d.</p>', 4]], [null]],
    ['a restored shorter text', 9, [['<p>a b</p>', 2]], [null]],
  ])('records only gains over the count last saved: %s', async (_name, saved, changes, recorded) => {
    const { steps, calls } = recordingSteps();
    const saver = new ChapterTextSaver(saved, steps);
    for (const [index, [html, words]] of changes.entries()) {
      calls.length = 0;
      saver.change(html, words);
      await pause();
      const tracked = calls.find(([step]) => step === 'track');
      expect(tracked?.[1] ?? null).toBe(recorded[index]);
      expect(calls.at(-1)).toEqual(['stored', html, words]);
    }
  });

  it('records the words, asks for the goal, then stores, and reports the goal once', async () => {
    const { steps, calls } = recordingSteps({ goalAt: 3 });
    const saver = new ChapterTextSaver(0, steps);
    saver.change('<p>uno dos tres</p>', 3);
    await pause();
    saver.change('<p>uno dos tres cuatro</p>', 4);
    await pause();
    expect(calls).toEqual([
      ['track', 3],
      ['check'],
      ['goal', 3],
      ['store', '<p>uno dos tres</p>', 3],
      ['stored', '<p>uno dos tres</p>', 3],
      ['track', 1],
      ['check'],
      ['store', '<p>uno dos tres cuatro</p>', 4],
      ['stored', '<p>uno dos tres cuatro</p>', 4],
    ]);
  });

  it('flushes a pending change at once, text first when asked, and only once', async () => {
    const { steps, calls } = recordingSteps();
    const saver = new ChapterTextSaver(0, steps);
    saver.change('<p>adiós</p>', 1);
    expect(saver.hasPending).toBe(true);
    await saver.flush({ textFirst: true });
    expect(calls.map(([name]) => name)).toEqual(['store', 'stored', 'track', 'check']);
    expect(saver.hasPending).toBe(false);
    await pause();
    expect(calls).toHaveLength(4);
  });

  it('writes out lazily given HTML only once, when the save runs', async () => {
    const { steps, calls } = recordingSteps();
    const saver = new ChapterTextSaver(0, steps);
    const serialise = vi.fn(() => '<p>tarde</p>');
    saver.change(() => '<p>antes</p>', 1);
    saver.change(serialise, 1);
    expect(serialise).not.toHaveBeenCalled();
    await pause();
    expect(serialise).toHaveBeenCalledTimes(1);
    expect(calls.at(-1)).toEqual(['stored', '<p>tarde</p>', 1]);
  });

  it('does nothing on a flush without a pending change', async () => {
    const { steps, calls } = recordingSteps();
    await new ChapterTextSaver(0, steps).flush();
    expect(calls).toEqual([]);
  });

  it('does not count the same words twice after a failed store', async () => {
    const { steps, calls } = recordingSteps({ failStore: true });
    const saver = new ChapterTextSaver(0, steps);
    saver.change('<p>uno dos</p>', 2);
    await pause();
    saver.change('<p>uno dos.</p>', 2);
    await pause();
    expect(calls.filter(([name]) => name === 'track')).toEqual([['track', 2]]);
    expect(calls.filter(([name]) => name === 'store')).toHaveLength(2);
    expect(calls.some(([name]) => name === 'stored')).toBe(false);
  });

  it('stores the text even when recording the words fails', async () => {
    const { steps, calls } = recordingSteps({ failTrack: true });
    const saver = new ChapterTextSaver(0, steps);
    saver.change('<p>uno</p>', 1);
    await pause();
    expect(calls.at(-1)).toEqual(['stored', '<p>uno</p>', 1]);
  });
});
