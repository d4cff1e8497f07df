export { startRenderer } from './renderer.js';
export { PatchApplier, handlersOf } from './patchApplier.js';
export { EventDelegator } from './eventDelegator.js';
export { readEventArgs } from './eventArgs.js';
export { MessageKind, Op, NodeKind, EventFlag, ErrorBannerId } from './protocol.js';
export { startInterop, CallbackReference } from './interop.js';
export { startNavigation, NavigationMessage } from './navigation.js';
