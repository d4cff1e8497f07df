// Page functions of the shell (window-wide things). Exposed as velmora.shell.* and importable by
// path as /app/shell.js; every name the C++ side calls is in web/names.json.
import { requestHost } from '../hostChannel.js';
import { nameOf } from '../names.js';
import { installDialogDismiss } from './dialogDismiss.js';
import { hideElement, showElement } from './dialogs.js';
import { installModalFocus } from './modalFocus.js';
import { installPopoverMenus } from './popoverMenu.js';
import { defineServerHtmlElement } from './serverHtml.js';

export { dismissFromEvent } from './dialogDismiss.js';
export { sanitizeServerHtml } from './serverHtml.js';
export { bindStorageToUser, clearStorage, readStorage, removeStorage, writeStorage } from './storage.js';

// Opens an https address in the user's browser through the host's launcher (window.open opens
// nothing in this host). Resolves once the launcher was asked; rejects for any other address.
export function openExternal(uri) {
  if (typeof uri !== 'string') return Promise.reject(new TypeError('openExternal needs an address'));
  return requestHost(nameOf('BridgeKinds', 'OpenExternal'), uri);
}

// Opens an address outside the app (the download links). The target is always a new window of
// the user's browser; any other target is refused rather than guessed at.
export function openAddress(uri, target) {
  if (target !== nameOf('OpenAddressTargets', 'NewWindow')) {
    return Promise.reject(new TypeError(`openAddress opens only in a new window, not in ${target}`));
  }
  return openExternal(uri);
}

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
