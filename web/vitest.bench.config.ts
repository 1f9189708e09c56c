import { defineConfig } from 'vitest/config';

// Timings are not tests: they run only on request (`npm run bench`).
export default defineConfig({
  test: {
    environment: 'jsdom',
    include: ['bench/**/*.bench.ts'],
    pool: 'forks',
  },
});
