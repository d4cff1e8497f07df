// Page functions of the shell (window-wide things). Exposed as velmora.shell.* and importable by
// path as /app/shell.js; every name the C++ side calls is in web/names.json.
import { requestHost } from '../hostChannel.js';
import { nameOf } from '../names.js';

// Opens an https address in the user's browser through the host's launcher (window.open opens
// nothing in this host). Resolves once the launcher was asked; rejects for any other address.
export function openExternal(uri) {
  if (typeof uri !== 'string') return Promise.reject(new TypeError('openExternal needs an address'));
  return requestHost(nameOf('BridgeKinds', 'OpenExternal'), uri);
}
