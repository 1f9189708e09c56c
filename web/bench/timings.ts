// The table the store and search benchmarks print: one row per measure with
// its spread over the runs, in milliseconds.

export type TimingRow = Record<string, string | number>;

/** A table to fill with `record` and print once the file's measures are done. */
export function timingTable(): { rows: TimingRow[]; record(name: string, samples: readonly number[]): void } {
  const rows: TimingRow[] = [];
  const record = (name: string, samples: readonly number[]) => {
    const sorted = [...samples].sort((a, b) => a - b);
    const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
    const ms = (value: number) => Number(value.toFixed(2));
    rows.push({
      measure: name,
      runs: samples.length,
      'median ms': ms(at(0.5)),
      'p95 ms': ms(at(0.95)),
      'min ms': ms(sorted[0]!),
      'max ms': ms(sorted[sorted.length - 1]!),
    });
  };
  return { rows, record };
}

/** How long `run` takes to settle, in milliseconds. */
export async function time(run: () => Promise<unknown>): Promise<number> {
  const start = performance.now();
  await run();
  return performance.now() - start;
}
