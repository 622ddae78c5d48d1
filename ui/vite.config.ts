import { defineConfig } from 'vitest/config';

// The desktop program serves dist/ from memory under its own scheme, so every asset URL is
// absolute from the root and nothing is inlined as a data: URL except small images.
export default defineConfig(({ mode }) => ({
  base: '/',
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    cssCodeSplit: false,
  },
  // The tests compare the native command table and window colours with the page's own; the dev
  // server keeps to ui/.
  server: mode === 'test' ? { fs: { allow: ['.', '../desktop/commands', '../desktop/theme'] } } : {},
  test: {
    environment: 'happy-dom',
    // A zone with daylight-saving changes, so date arithmetic is tested across them.
    env: { TZ: 'Europe/Zagreb' },
    include: ['src/**/*.test.{ts,tsx}'],
    setupFiles: ['src/test/setup.ts'],
    // Stylesheets stay empty in tests, except the tokens, which a test reads as text.
    css: { include: [/tokens\.css/] },
  },
}));
