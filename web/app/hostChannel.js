// The page modules' channel to the C++ host: the host page hands its bridge over once it
// exists; modules ask it for requests to the host.
let bridge = null;

export function setHostBridge(hostBridge) {
  bridge = hostBridge;
}

// Sends a message to the host and resolves with its reply.
export function requestHost(kind, payload) {
  if (bridge === null) return Promise.reject(new Error('The page is not connected to the host.'));
  return bridge.request(kind, payload);
}
