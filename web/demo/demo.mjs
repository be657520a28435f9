// demo.mjs -- wires each panel of the demo page to its own element. A
// panel's buttons work only while its module is ready; its state is a status
// region, so a failed load or a crash is announced as well as shown.

const panels = [...document.querySelectorAll('[data-panel]')].map((panel) => ({
  module: panel.querySelector('tovik-module'),
  form: panel.querySelector('[data-form]'),
  log: panel.querySelector('[data-log]'),
  state: panel.querySelector('[data-state]'),
  buttons: [...panel.querySelectorAll('button')],
}));

// stop ends a reason with a full stop; sentence also gives it a capital, for
// a reason that stands alone.
const stop = (text) => `${text.trim().replace(/[.\s]+$/, '')}.`;
const sentence = (text) => stop(`${text.trim().charAt(0).toUpperCase()}${text.trim().slice(1)}`);

const show = ({ state, buttons }, kind, text) => {
  state.textContent = text;
  state.className = `state ${kind}`;
  for (const button of buttons) button.disabled = kind !== 'ready';
};

// note adds a line to the top of a panel's log. The arrow is only drawn: a
// screen reader reads the text alone.
const note = ({ log }, kind, arrow, text) => {
  const item = document.createElement('li');
  item.className = kind;
  const mark = document.createElement('span');
  mark.className = 'mark';
  mark.setAttribute('aria-hidden', 'true');
  mark.textContent = arrow;
  const body = document.createElement('span');
  body.className = 'text';
  body.textContent = text;
  item.append(mark, body);
  log.prepend(item);
};

try {
  await import('./tovik.mjs');
} catch (e) {
  for (const panel of panels) show(panel, 'failed', `The page could not load the element: ${stop(e.message)}`);
  throw e;
}

for (const panel of panels) {
  const { module, form } = panel;

  module.addEventListener('loadstart', () => show(panel, 'loading', 'loading…'));
  module.addEventListener('load', () => show(panel, 'ready', 'ready'));
  module.addEventListener('error', () => show(panel, 'failed', `The module did not load: ${stop(module.lastError)}`));
  module.addEventListener('crash', () =>
    show(panel, 'failed', `${sentence(module.lastError)} Reload the page to start it again.`),
  );

  const send = async (command) => {
    const request = command === 'getip' ? 'getip' : `${command}|${form.elements.text.value}`;
    note(panel, 'request', '→', request);
    let reply;
    try {
      reply = await module.request(request);
    } catch (e) {
      note(panel, 'reply failed', '←', `no reply: ${e.message}`);
      return;
    }
    if (reply === null) {
      // The module opens any text; one that was never sealed opens to bytes
      // that are not text, which reach the page as null.
      note(panel, 'reply failed', '←', command === 'decrypt' ? 'not a sealed text' : 'the reply is not text');
      return;
    }
    note(panel, 'reply', '←', reply);
    // The payload goes back into the field: a sealed text ready to be
    // opened, an opened text ready to be sealed again.
    const payload = /^(?:encrypted|decrypted)\|(.*)$/s.exec(reply);
    if (payload) form.elements.text.value = payload[1];
  };
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    send(event.submitter?.dataset.command ?? 'encrypt');
  });
  for (const button of form.querySelectorAll('button[type=button]')) {
    button.addEventListener('click', () => send(button.dataset.command));
  }
}
