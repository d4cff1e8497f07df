// The literals of script interop shared with C++ (src/components/interop/InteropProtocol.h);
// docs/component-protocol.md describes the messages.

export const InteropMessage = Object.freeze({
  Call: 'js.call', // C++ -> page: {k, id, f: identifier, a: [args], t: targetObjectId, r: resultKind}
  CallDone: 'js.done', // page -> C++: {k, id, ok: true, v} | {k, id, ok: false, e: message}
  DisposeObject: 'js.dispose', // C++ -> page: {k, o: objectId}
  InvokeCallback: 'js.callback', // page -> C++: {k, id, c: callbackId, m: method, a: [args]}
  InvokeCallbacks: 'js.callbacks', // page -> C++: {k, id, c: callbackId, l: [[method, [args]], ...]}
  CallbackDone: 'js.callbackDone', // C++ -> page: {k, id, ok: true, v} | {k, id, ok: false, e}
  ReleaseCallback: 'js.release', // C++ -> page: {k, c: callbackId}
});

export const ResultKind = Object.freeze({ Value: 0, ObjectReference: 1, Void: 2 });

export const Tag = Object.freeze({
  Element: '__element',
  Object: '__object',
  Callback: '__callback',
  Binary: '__binary',
});

export const ImportIdentifier = 'import';
// Functions of the framework itself, not on the page's global object.
export const FrameworkFunctionPrefix = '__velmora.';
