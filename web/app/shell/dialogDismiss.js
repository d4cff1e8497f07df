// Closes a dialog from inside: a click on any control that carries the dismiss attribute closes
// the nearest enclosing dialog (or hides the nearest hidden-able panel). Components render the
// attribute and never have to call the page for a close.
import { nameOf } from '../names.js';

function dismissTarget(control) {
  return control.closest('dialog') ?? control.closest('[id]');
}

export function dismissFromEvent(event) {
  const attribute = nameOf('Dialogs', 'DismissAttribute');
  const start = event.target;
  if (!start || typeof start.closest !== 'function') return false;
  const control = start.closest(`[${attribute}="${nameOf('Dialogs', 'DismissValue')}"]`);
  if (!control) return false;
  const target = dismissTarget(control);
  if (!target) return false;
  if (typeof target.close === 'function') {
    if (target.open) target.close();
  } else {
    target.hidden = true;
  }
  return true;
}

// Listens once per document.
const installed = new WeakSet();
export function installDialogDismiss(documentRef = globalThis.document) {
  if (!documentRef || installed.has(documentRef)) return;
  installed.add(documentRef);
  documentRef.addEventListener('click', dismissFromEvent);
}
