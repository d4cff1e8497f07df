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

// The page's web storage, for values kept across a sign-in (the question of a signed-out
// member). Missing keys read as null.
export function getStorageItem(key) {
  return globalThis.localStorage?.getItem(String(key)) ?? null;
}

export function setStorageItem(key, value) {
  globalThis.localStorage?.setItem(String(key), value === null || value === undefined ? '' : String(value));
}

export function removeStorageItem(key) {
  globalThis.localStorage?.removeItem(String(key));
}

function chatTranscript() {
  return globalThis.document?.getElementById(nameOf('ElementIds', 'ChatTranscript')) ?? null;
}

// Prepares the chat: the transcript starts at its newest message.
export function prepareChat() {
  scrollChatToEnd();
}

export function scrollChatToEnd() {
  const transcript = chatTranscript();
  if (transcript) transcript.scrollTop = transcript.scrollHeight;
}

// Calls the layout back through `reference` each time the window regains the focus, so that it
// can renew the session. A failing call is left to the caller's reference (it was disposed).
export function registerFocusCallback(reference, target = globalThis) {
  const method = nameOf('CallbackMethods', 'NotifyTabFocus');
  target.addEventListener('focus', () => {
    reference.invokeMethodAsync(method).catch(() => {});
  });
}
