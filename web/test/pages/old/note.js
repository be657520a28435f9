// note.js -- what the old pages share. note(key, value) adds value to the
// list window.result[key] and returns the list's length; a page sets
// window.done once it has all it waits for. Written as pages of that time
// were: classic scripts, no modules.
window.result = {};
window.done = false;
function note(key, value) {
  return (window.result[key] = window.result[key] || []).push(value);
}
// expect(n, check) returns a function to call as things arrive; the n-th
// call runs check (if any) and ends the page.
function expect(n, check) {
  var seen = 0;
  return function () {
    if (++seen !== n) return;
    if (check) check();
    window.done = true;
  };
}
