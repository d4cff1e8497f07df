import { EventDelegator } from './eventDelegator.js';
import { PatchApplier } from './patchApplier.js';
import { ErrorBannerId, MessageKind } from './protocol.js';

// Connects the page to the C++ renderer through `transport`:
//   transport.send(text)          delivers one message (JSON text) to C++
//   transport.onMessage(handler)  calls handler(message) for each message from C++, where the
//                                 message is JSON text or the parsed object
// Batches are applied to `root` and acknowledged; failures to apply are acknowledged with the
// error. Other message kinds go to the handlers registered for them.
export function startRenderer({ root, transport }) {
  const send = (message) => transport.send(JSON.stringify(message));
  const delegator = new EventDelegator(root, send);
  const applier = new PatchApplier(root, { onEventTypeAttached: (type) => delegator.ensureListener(type) });
  const handlers = new Map();

  transport.onMessage((received) => {
    const message = typeof received === 'string' ? JSON.parse(received) : received;
    switch (message.k) {
      case MessageKind.Batch: {
        const ack = { k: MessageKind.Ack, id: message.id };
        try {
          applier.apply(message.p);
        } catch (error) {
          ack.error = String(error?.message ?? error);
          console.error('Velmora: a render batch could not be applied', error);
        }
        send(ack);
        break;
      }
      case MessageKind.Error:
        showErrorBanner(root.ownerDocument);
        break;
      default:
        handlers.get(message.k)?.(message);
    }
  });

  return {
    applier,
    // Handles messages of another kind (script interop).
    registerMessageHandler(kind, handler) {
      handlers.set(kind, handler);
    },
    send,
  };
}

function showErrorBanner(document) {
  const banner = document.getElementById(ErrorBannerId);
  if (banner) banner.hidden = false;
}
