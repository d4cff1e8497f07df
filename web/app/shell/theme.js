// The display theme. The host keeps the member's choice (in the preferences file) and serves the
// page with it on the root element (data-theme: light, dark or system; none counts as system);
// it also sets the window's and the view's colours from it, and under "system" follows the
// desktop, which reaches the sheets as prefers-color-scheme.
import { requestHost } from '../hostChannel.js';
import { nameOf } from '../names.js';

const ATTRIBUTE = nameOf('DisplayThemes', 'Attribute');
// Where the page kept the theme before the host did.
const STORED_THEME_KEY = nameOf('StorageKeys', 'Theme');

// The kept theme, or null when the member never chose one.
export function readTheme() {
  return requestHost(nameOf('BridgeKinds', 'ReadTheme'));
}

// Applies the theme at once and has the host keep it; rejects when the host refuses the value
// or cannot keep it.
export function applyTheme(theme, global = globalThis) {
  const value = String(theme ?? '');
  global.document.documentElement.setAttribute(ATTRIBUTE, value);
  return requestHost(nameOf('BridgeKinds', 'ApplyTheme'), value);
}

// A theme the page kept in its web storage before the host kept it moves to the host once: the
// host takes it when it keeps none, and the page's copy is removed. A page served with a theme
// has nothing to move.
export async function moveStoredTheme(global = globalThis) {
  const root = global.document.documentElement;
  if (root.hasAttribute(ATTRIBUTE)) return;
  const stored = global.localStorage.getItem(STORED_THEME_KEY);
  if (stored === null) return;
  const kept = await requestHost(nameOf('BridgeKinds', 'MoveTheme'), stored);
  if (kept !== null && !root.hasAttribute(ATTRIBUTE)) root.setAttribute(ATTRIBUTE, kept);
  global.localStorage.removeItem(STORED_THEME_KEY);
}
