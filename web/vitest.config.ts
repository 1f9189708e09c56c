import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    setupFiles: ['src/test/setup.ts'],
    // Host-backed tests start a harness process each; keep files apart so
    // every file owns its temporary HOME and the module state of the store.
    pool: 'forks',
    // Screen tests render whole pages in jsdom; on a shared two-core machine
    // they can take several seconds, which is load, not a fault.
    testTimeout: 20_000,
  },
});
