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
  // Every request gets one reply, in the order asked, so the oldest command
  // still waiting is the one a reply answers.
  const waiting = [];
  module.addEventListener('message', (event) => {
    const command = waiting.shift();
    const reply = event.data;
    if (reply === null) {
      // The module opens any text; one that was never sealed opens to bytes
      // that are not text, which reach the page as null.
      note('reply failed', command === 'decrypt' ? 'not a sealed text' : 'the reply is not text');
      return;
    }
    note('reply', reply);
    // The payload goes back into the field: a sealed text ready to be
    // opened, an opened text ready to be sealed again.
    const payload = /^(?:encrypted|decrypted)\|(.*)$/s.exec(reply);
    if (payload) form.elements.text.value = payload[1];
  });

  const send = (command) => {
    const request = command === 'getip' ? 'getip' : `${command}|${form.elements.text.value}`;
    note('request', request);
    waiting.push(command);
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
