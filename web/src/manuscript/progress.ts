/** How full the daily progress bar is: words of the goal in percent, between 0 and 100. */
export function progressPercent(words: number, goal: number): number {
  if (!(goal > 0) || !(words > 0)) return 0;
  return Math.min(100, (words / goal) * 100);
}
