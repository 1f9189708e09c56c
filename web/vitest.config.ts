import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    // Host-backed tests start a harness process each; keep files apart so
    // every file owns its temporary HOME and the module state of the store.
    pool: 'forks',
  },
});
