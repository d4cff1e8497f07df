// Entry of the client's page: connects the framework's renderer, script interop and navigation
// to the C++ host through the bridge.
import { installPageModules } from '../app/index.js';
import { nameOf } from '../app/names.js';
import { moveStoredTheme } from '../app/shell/theme.js';
import { startInterop, startNavigation, startRenderer } from '../framework/index.js';
import { HostBridge } from './HostBridge.js';

// The bridge message kind that carries the render protocol (BridgeNames::RendererKind in C++).
export const RENDERER_KIND = 'renderer';
export const ROOT_ELEMENT_ID = nameOf('ElementIds', 'AppRoot');

// The framework's transport over the bridge: each protocol message is one bridge message.
export function createHostTransport(bridge) {
  return {
    send: (text) => bridge.post(RENDERER_KIND, text),
    onMessage: (handler) => bridge.on(RENDERER_KIND, handler),
  };
}

async function start() {
  const bridge = new HostBridge();
  installPageModules(bridge);
  // The renderer listens before the session opens: the first batch follows the hello reply.
  const renderer = startRenderer({
    root: document.getElementById(ROOT_ELEMENT_ID),
    transport: createHostTransport(bridge),
  });
  startInterop({ renderer });
  startNavigation({ renderer });
  await bridge.connect();
  // After the first screen's frame: the first read of the page's local storage waits for
  // WebKit's storage process.
  requestAnimationFrame(() => setTimeout(() => {
    moveStoredTheme().catch((error) => console.error('Velmora: the stored theme could not be moved', error));
  }, 0));
}

start().catch((error) => console.error('Velmora: the page could not connect to the host', error));
