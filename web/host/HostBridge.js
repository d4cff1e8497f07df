// The page side of the message channel to the C++ host (src/host/linux/WebBridge.h).
//
// Page -> host: the message handler's postMessage("kind\n" + JSON), answered by a promise of the
// host's JSON reply (rejected with the host's error message). Host -> page: the host calls
// window.__velmoraHost.receive(session, [[kind, payload], ...]) with the messages of one frame;
// messages meant for an earlier page session are ignored.

export const MESSAGE_HANDLER = 'velmora';
export const PAGE_RECEIVER = '__velmoraHost';
const HELLO = 'hello';

export class HostBridge {
  #endpoint;
  #session = null;
  #early = [];
  #listeners = new Map();
  #onListenerError;

  constructor({
    endpoint = globalThis.webkit?.messageHandlers?.[MESSAGE_HANDLER],
    global = globalThis,
    onListenerError = (error) => console.error(error),
  } = {}) {
    if (!endpoint) throw new Error('The page is not running inside the Velmora window.');
    this.#endpoint = endpoint;
    this.#onListenerError = onListenerError;
    // For good: a script that replaced the receiver would read every message of the host,
    // script calls with their arguments (the answer stream's token among them) included.
    Object.defineProperty(global, PAGE_RECEIVER, {
      value: Object.freeze({ receive: Object.freeze((session, messages) => this.#receive(session, messages)) }),
      configurable: false,
      writable: false,
    });
  }

  get connected() {
    return this.#session !== null;
  }

  // Opens this page's session with the host; resolves with the session id.
  async connect() {
    const reply = await this.#post(HELLO, {});
    this.#session = reply.session;
    // The host may deliver its first messages before the reply's promise settles here.
    for (const [session, messages] of this.#early.splice(0)) this.#receive(session, messages);
    return this.#session;
  }

  // Sends a message to the host; resolves with its reply.
  request(kind, payload) {
    return this.#post(kind, payload);
  }

  // Sends a message whose payload is JSON text already, without waiting for the reply; a
  // failure goes to the error handler.
  post(kind, json) {
    this.#endpoint.postMessage(`${kind}\n${json}`).catch((error) => this.#onListenerError(error));
  }

  // Receives the host's messages of one kind (one listener per kind).
  on(kind, listener) {
    this.#listeners.set(kind, listener);
  }

  async #post(kind, payload) {
    const text = `${kind}\n${payload === undefined ? '' : JSON.stringify(payload)}`;
    try {
      return await this.#endpoint.postMessage(text);
    } catch (error) {
      throw error instanceof Error ? error : new Error(String(error));
    }
  }

  #receive(session, messages) {
    if (this.#session === null) {
      this.#early.push([session, messages]);
      return;
    }
    if (session !== this.#session) return;
    for (const [kind, payload] of messages) {
      const listener = this.#listeners.get(kind);
      if (!listener) {
        this.#onListenerError(new Error(`No listener for host message '${kind}'.`));
        continue;
      }
      try {
        listener(payload);
      } catch (error) {
        this.#onListenerError(error);
      }
    }
  }
}
