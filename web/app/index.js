// The page modules of the screens, by area, and the one global namespace they are reached by
// from C++ script calls: window.velmora.<area>.<function>.
import * as answers from './answers/index.js';
import * as chat from './chat/index.js';
import { setHostBridge } from './hostChannel.js';
import * as library from './library/index.js';
import * as pages from './pages/index.js';
import * as shell from './shell/index.js';

export const NAMESPACE = 'velmora';

// Each area's exports as a frozen object, its functions frozen too (nothing can be hung on one,
// such as an own `apply`); the objects they export are frozen by their modules.
function frozenArea(module) {
  const area = {};
  for (const [name, value] of Object.entries(module)) {
    if (typeof value === 'function') Object.freeze(value);
    area[name] = value;
  }
  return Object.freeze(area);
}

export const Areas = Object.freeze({
  shell: frozenArea(shell),
  chat: frozenArea(chat),
  answers: frozenArea(answers),
  library: frozenArea(library),
  pages: frozenArea(pages),
});

// Connects the modules to the host and defines window.velmora once, for good: neither the
// namespace nor anything below it can be replaced by a script that runs later (which would then
// receive the calls the host makes, the answer stream's token among them).
export function installPageModules(bridge, global = globalThis) {
  setHostBridge(bridge);
  Object.defineProperty(global, NAMESPACE, { value: Areas, configurable: false, writable: false, enumerable: false });
}
