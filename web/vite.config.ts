import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The host compiles dist/ into its executable and serves it at
// quillmere://localhost/, so the bundle must be plain files rooted at "/".
export default defineConfig({
  base: '/',
  plugins: [react()],
  build: { outDir: 'dist', emptyOutDir: true },
});
