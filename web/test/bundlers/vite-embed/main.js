// The app's own module, bundled by Vite beside the old page's script: the
// result is the old page's log once the module has answered or failed.

// @ts-ignore: the old page's global
const log = /** @type {string[]} */ (window.log);
// @ts-ignore: a page global for the test to read
window.result = new Promise((resolve) => {
  const check = () =>
    log.length >= 2 || log.some((line) => line.startsWith('error ')) ? resolve(log.slice()) : setTimeout(check, 20);
  check();
});
