// Page functions of the shell (window-wide things). Exposed as velmora.shell.* and importable by
// path as /app/shell.js; every name the C++ side calls is in web/names.json.
import { nameOf } from '../names.js';
import { installDialogDismiss } from './dialogDismiss.js';
import { hideElement, showElement } from './dialogs.js';
import { installModalFocus } from './modalFocus.js';
import { installPopoverMenus } from './popoverMenu.js';
import { defineServerHtmlElement } from './serverHtml.js';

export { dismissFromEvent } from './dialogDismiss.js';
export { sanitizeServerHtml } from './serverHtml.js';
export { bindStorageToUser, clearStorage, readStorage, removeStorage, writeStorage } from './storage.js';
export { moveStoredTheme } from './theme.js';

// Addresses outside the app open only through the member's click on a link: the host hands
// that navigation to the system browser (a script's navigation opens nothing). There is no page
// function for it.

// Shows, hides a dialog by element id (see dialogs.js).
export function showDialog(id) {
  showElement(id);
}

export function hideDialog(id) {
  hideElement(id);
}

// Calls the layout back through `reference` each time the window regains the focus, so that it
// can renew the session. A failing call is left to the caller's reference (it was disposed).
export function registerFocusCallback(reference, target = globalThis) {
  const method = nameOf('CallbackMethods', 'NotifyTabFocus');
  target.addEventListener('focus', () => {
    reference.invokeMethodAsync(method).catch(() => {});
  });
}

defineServerHtmlElement();

// Dismiss controls close their dialog in the page, for every area's dialogs.
installDialogDismiss();
installPopoverMenus();
installModalFocus();
