import { FrameworkFunctionPrefix, ImportIdentifier, InteropMessage, ResultKind, Tag } from './interopProtocol.js';

// The globals that handle the arguments of C++ calls (a token among them, for the answer stream)
// are taken when the module loads, so a script that replaces one later does not see them.
const isArray = Array.isArray;
const promiseAll = Promise.all.bind(Promise);
const entriesOf = Object.entries;
const applyFunction = Reflect.apply;

// The page side of script interop, on the renderer's message channel (see startRenderer):
// C++ calls functions of the page by dotted identifier and the page calls methods of C++ objects
// through the callback references it receives.
//
//   renderer      what startRenderer returned (registerMessageHandler, send, applier)
//   global        where identifiers are looked up (the window)
//   importModule  loads a module for the "import" identifier
//   fetchBinary   loads binary data from the address the host serves it at
export function startInterop({
  renderer,
  global = globalThis,
  importModule = (path) => import(path),
  fetchBinary = defaultFetchBinary,
}) {
  const interop = new Interop(renderer, global, importModule, fetchBinary);
  renderer.registerMessageHandler(InteropMessage.Call, (message) => interop.call(message));
  renderer.registerMessageHandler(InteropMessage.DisposeObject, (message) => interop.objects.delete(message.o));
  renderer.registerMessageHandler(InteropMessage.ReleaseCallback, (message) => interop.release(message.c));
  renderer.registerMessageHandler(InteropMessage.CallbackDone, (message) => interop.callbackDone(message));
  return interop;
}

// Reads the bytes at `address` into one buffer of the `length` the tag announced, piece by piece
// as they arrive: the whole body is never held twice (arrayBuffer() would keep the received body
// and its joined copy at once), so a large document costs the page its own size. Without a
// length, or when the body is not the length announced, it falls back to or fails like
// arrayBuffer().
export async function defaultFetchBinary(address, length) {
  const response = await fetch(address);
  if (!response.ok) throw new Error(`Binary data at ${address} is not available (${response.status}).`);
  if (!Number.isSafeInteger(length) || length < 0 || !response.body) return response.arrayBuffer();
  const bytes = new Uint8Array(length);
  const reader = response.body.getReader();
  let offset = 0;
  for (;;) {
    const { value, done } = await reader.read();
    if (done) break;
    if (offset + value.length > length) {
      reader.cancel().catch(() => {});
      throw new Error(`Binary data at ${address} is longer than announced.`);
    }
    bytes.set(value, offset);
    offset += value.length;
  }
  if (offset !== length) throw new Error(`Binary data at ${address} is shorter than announced.`);
  return bytes.buffer;
}

// A C++ object the page may call: invokeMethodAsync(name, ...args) resolves with the method's
// result and rejects with the C++ failure's message. Calls after C++ released it reject at once.
export class CallbackReference {
  #id;
  #interop;
  #released = false;

  constructor(id, interop) {
    this.#id = id;
    this.#interop = interop;
  }

  get id() {
    return this.#id;
  }

  invokeMethodAsync(method, ...args) {
    if (this.#released) return Promise.reject(new Error('The callback reference has been released.'));
    return this.#interop.invokeCallback(this.#id, { k: InteropMessage.InvokeCallback, m: method, a: args });
  }

  // Several calls, [[method, ...args], ...], in one message: C++ runs them in order, each awaited
  // before the next, as if each had come alone, and stops at the first that fails. Resolves
  // with the last one's result; rejects with the first failure's message.
  invokeMethodsAsync(calls) {
    if (this.#released) return Promise.reject(new Error('The callback reference has been released.'));
    const list = calls.map(([method, ...args]) => [method, args]);
    return this.#interop.invokeCallback(this.#id, { k: InteropMessage.InvokeCallbacks, l: list });
  }

  release() {
    this.#released = true;
  }

  toJSON() {
    return { [Tag.Callback]: this.#id };
  }
}

class Interop {
  constructor(renderer, global, importModule, fetchBinary) {
    this.renderer = renderer;
    this.global = global;
    this.importModule = importModule;
    this.fetchBinary = fetchBinary;
    this.objects = new Map();
    this.nextObjectId = 1;
    this.callbacks = new Map();
    this.pendingCallbacks = new Map();
    this.nextCallbackCall = 1;
    this.frameworkFunctions = createFrameworkFunctions();
  }

  async call({ id, f: identifier, a: args = [], t: target = 0, r: resultKind = ResultKind.Value }) {
    let reply;
    try {
      const values = await promiseAll(args.map((arg) => this.revive(arg)));
      const result = await this.invoke(identifier, target, values);
      reply = { k: InteropMessage.CallDone, id, ok: true, v: this.resultOf(result, resultKind) };
      JSON.stringify(reply); // a result that cannot cross fails the call, not the channel
    } catch (error) {
      reply = { k: InteropMessage.CallDone, id, ok: false, e: messageOf(error) };
    }
    this.renderer.send(reply);
  }

  invoke(identifier, target, args) {
    if (target === 0 && identifier === ImportIdentifier) return this.importModule(args[0]);
    if (target === 0 && identifier.startsWith(FrameworkFunctionPrefix)) {
      const own = this.frameworkFunctions[identifier.slice(FrameworkFunctionPrefix.length)];
      if (!own) throw new Error(`'${identifier}' is not a framework function.`);
      return own(...args);
    }
    let owner = target === 0 ? this.global : this.objects.get(target);
    if (owner === undefined) throw new Error(`The script object ${target} has been disposed.`);
    const path = identifier.split('.');
    for (const part of path.slice(0, -1)) {
      owner = owner?.[part];
      if (owner === undefined || owner === null) {
        throw new Error(`Could not find '${identifier}' ('${part}' was undefined).`);
      }
    }
    const fn = owner?.[path[path.length - 1]];
    if (typeof fn !== 'function') throw new Error(`Could not find '${identifier}': it is not a function.`);
    return applyFunction(fn, owner, args);
  }

  resultOf(result, resultKind) {
    if (resultKind === ResultKind.Void) return null;
    if (resultKind === ResultKind.ObjectReference) {
      if (result === null || result === undefined) return null;
      const id = this.nextObjectId++;
      this.objects.set(id, result);
      return { [Tag.Object]: id };
    }
    return result === undefined ? null : result;
  }

  // Turns the tagged values of C++ arguments into the objects they stand for.
  async revive(value) {
    if (isArray(value)) return promiseAll(value.map((item) => this.revive(item)));
    if (value === null || typeof value !== 'object') return value;
    if (Tag.Element in value) {
      const element = this.renderer.applier.getNode(value[Tag.Element]);
      if (!element) throw new Error(`The element ${value[Tag.Element]} is no longer on the page.`);
      return element;
    }
    if (Tag.Callback in value) return this.callbackReference(value[Tag.Callback]);
    if (Tag.Object in value) {
      if (!this.objects.has(value[Tag.Object])) throw new Error(`The script object ${value[Tag.Object]} has been disposed.`);
      return this.objects.get(value[Tag.Object]);
    }
    if (Tag.Binary in value) return new Uint8Array(await this.fetchBinary(value[Tag.Binary], value.length));
    const revived = {};
    for (const [key, item] of entriesOf(value)) revived[key] = await this.revive(item);
    return revived;
  }

  callbackReference(id) {
    let reference = this.callbacks.get(id);
    if (!reference) {
      reference = new CallbackReference(id, this);
      this.callbacks.set(id, reference);
    }
    return reference;
  }

  release(id) {
    this.callbacks.get(id)?.release();
    this.callbacks.delete(id);
  }

  // Sends a callback call message (`message`: its kind and what it carries besides the ids).
  invokeCallback(callbackId, message) {
    const id = this.nextCallbackCall++;
    return new Promise((resolve, reject) => {
      this.pendingCallbacks.set(id, { resolve, reject });
      try {
        this.renderer.send({ ...message, id, c: callbackId });
      } catch (error) {
        this.pendingCallbacks.delete(id);
        reject(error);
      }
    });
  }

  callbackDone({ id, ok, v, e }) {
    const pending = this.pendingCallbacks.get(id);
    if (!pending) return;
    this.pendingCallbacks.delete(id);
    if (ok) pending.resolve(v ?? null);
    else pending.reject(new Error(e));
  }
}

function messageOf(error) {
  if (error instanceof Error) return error.message;
  return String(error);
}

function createFrameworkFunctions() {
  return {
    focus(element, preventScroll) {
      if (!element || typeof element.focus !== 'function') throw new Error('The element cannot take the focus.');
      element.focus({ preventScroll: Boolean(preventScroll) });
    },
    // The bytes [offset, offset + count) of the index-th file chosen in a file input, as Base64.
    async readFile(element, index, offset, count) {
      const file = element?.files?.[index];
      if (!file) throw new Error('The chosen file is no longer available.');
      const buffer = await file.slice(offset, offset + count).arrayBuffer();
      return toBase64(new Uint8Array(buffer));
    },
  };
}

function toBase64(bytes) {
  let binary = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}
