// The page modules of the screens, by area, and the one global namespace they are reached by
// from C++ script calls: window.velmora.<area>.<function>.
import * as answers from './answers/index.js';
import * as chat from './chat/index.js';
import { setHostBridge } from './hostChannel.js';
import * as library from './library/index.js';
import * as pages from './pages/index.js';
import * as shell from './shell/index.js';

export const NAMESPACE = 'velmora';
export const Areas = Object.freeze({ shell, chat, answers, library, pages });

// Connects the modules to the host and defines window.velmora (once; not writable).
export function installPageModules(bridge, global = globalThis) {
  setHostBridge(bridge);
  Object.defineProperty(global, NAMESPACE, { value: Areas, configurable: true });
}
