// demo.mjs -- wires each panel of the demo page to its own element.
import './tovik.mjs';

for (const panel of document.querySelectorAll('[data-panel]')) {
  const module = panel.querySelector('tovik-module');
  const form = panel.querySelector('[data-form]');
  const log = panel.querySelector('[data-log]');
  const state = panel.querySelector('[data-state]');

  const note = (kind, text) => {
    const item = document.createElement('li');
    item.className = kind;
    item.textContent = text;
    log.prepend(item);
  };

  module.addEventListener('load', () => {
    state.textContent = 'ready';
    state.className = 'state ready';
  });
  module.addEventListener('error', () => {
    state.textContent = `failed: ${module.lastError}`;
    state.className = 'state failed';
  });
  module.addEventListener('crash', () => {
    state.textContent = `crashed (${module.exitStatus})`;
    state.className = 'state failed';
  });
  module.addEventListener('message', (event) => {
    note('reply', event.data === null ? '(reply is not text)' : event.data);
    // A sealed reply goes back into the field, ready to be opened again.
    const sealed = /^encrypted\|(.*)$/s.exec(event.data ?? '');
    if (sealed) form.elements.text.value = sealed[1];
  });

  const send = (command) => {
    const request = command === 'getip' ? 'getip' : `${command}|${form.elements.text.value}`;
    note('request', request);
    module.postMessage(request);
  };
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    send(event.submitter?.dataset.command ?? 'encrypt');
  });
  for (const button of form.querySelectorAll('button[type=button]')) {
    button.addEventListener('click', () => send(button.dataset.command));
  }
}
