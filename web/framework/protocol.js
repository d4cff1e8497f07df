// The render protocol between the C++ renderer and this page; docs/component-protocol.md
// describes it in full. Every message is one JSON object whose "k" member names its kind.

export const MessageKind = Object.freeze({
  Batch: 'batch', // C++ -> page: {k, id, p: [operations]}
  Error: 'error', // C++ -> page: show the error banner
  Ack: 'ack', // page -> C++: {k, id[, error]}
  Event: 'event', // page -> C++: {k, h: handlerId, t: eventType, a: eventArgs}
});

export const Op = Object.freeze({
  Insert: 1, // parentId, beforeId, [node descriptors]
  Remove: 2, // firstId, lastId
  Move: 3, // firstId, lastId, parentId, beforeId
  SetAttribute: 4, // id, name, value
  RemoveAttribute: 5, // id, name
  AppendAttribute: 6, // id, name, suffix
  SetText: 7, // id, text
  AppendText: 8, // id, suffix
  SetProperty: 9, // id, name, value (string or bool)
  AttachHandler: 10, // id, eventType, handlerId, flags
  DetachHandler: 11, // id, eventType
  SetTitle: 12, // text
});

// The method under which an element takes appends to its attributes itself:
// element[AttributeAppendHook](name, piece) answers true when it took the piece; the applier
// then leaves the attribute as it is. Registered globally, so every copy of this module agrees.
export const AttributeAppendHook = Symbol.for('velmora.appendToAttribute');

export const NodeKind = Object.freeze({
  Element: 1, // [1, id, tag, attributes, children, handlers, properties]
  Text: 2, // [2, id, text]
  Markup: 3, // [3, id, html]
  Anchor: 4, // [4, id]: the empty comment that ends a component's nodes
});

export const EventFlag = Object.freeze({
  PreventDefault: 1,
  StopPropagation: 2,
});

// The element the page shows when the renderer reports an unhandled failure.
export const ErrorBannerId = 'velmora-error-ui';
