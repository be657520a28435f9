// The one setting the docs give for Vite: its dependency pre-bundling
// (dev server) would move the package's files away from their URLs.
export default {
  optimizeDeps: { exclude: ['tovik'] },
};
