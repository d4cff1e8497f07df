import { readEventArgs } from './eventArgs.js';
import { handlersOf } from './patchApplier.js';
import { EventFlag, MessageKind } from './protocol.js';

// One capturing listener per event type on the root element. An event is handed to every
// handler on the way from its target up to the root (only the target's when the event does not
// bubble), until a handler stops propagation; each handler id is sent with the event's
// arguments. Stopping is emulated among the renderer's handlers only: other listeners of the
// page still see the event.
export class EventDelegator {
  constructor(root, send) {
    this.root = root;
    this.send = send;
    this.types = new Set();
    this.listener = (event) => this.dispatch(event);
  }

  ensureListener(type) {
    if (this.types.has(type)) return;
    this.types.add(type);
    this.root.addEventListener(type, this.listener, { capture: true });
  }

  dispatch(event) {
    let node = event.target;
    if (node && node.nodeType !== 1) node = node.parentNode;
    const handlerIds = [];
    let preventDefault = false;
    for (; node; node = node.parentNode) {
      const handler = handlersOf(node)?.get(event.type);
      if (handler) {
        if (handler.id !== 0) handlerIds.push(handler.id);
        if (handler.flags & EventFlag.PreventDefault) preventDefault = true;
        // A handled submit would otherwise reload the page.
        if (event.type === 'submit' && handler.id !== 0) preventDefault = true;
        if (handler.flags & EventFlag.StopPropagation) break;
      }
      if (!event.bubbles || node === this.root) break;
    }
    if (preventDefault) event.preventDefault();
    if (handlerIds.length === 0) return;
    const args = readEventArgs(event);
    for (const id of handlerIds) this.send({ k: MessageKind.Event, h: id, t: event.type, a: args });
  }
}
