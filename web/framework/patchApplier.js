import { AttributeAppendHook, NodeKind, Op } from './protocol.js';

const SVG_NAMESPACE = 'http://www.w3.org/2000/svg';
const nodeIdKey = Symbol('velmora.nodeId');
const handlersKey = Symbol('velmora.handlers');
const styleTextKey = Symbol('velmora.styleText');

// The handlers the renderer attached to an element: Map of event type -> {id, flags}.
export function handlersOf(element) {
  return element[handlersKey];
}

function inSvg(tag, parent) {
  if (tag === 'svg') return true;
  return parent?.namespaceURI === SVG_NAMESPACE && parent.localName !== 'foreignObject';
}

// Applies render batches to the page. Nodes are addressed by the renderer's numeric ids; id 0
// is the root element. A markup block's id names all the nodes it parsed into.
export class PatchApplier {
  constructor(root, { onEventTypeAttached = () => {} } = {}) {
    this.root = root;
    this.document = root.ownerDocument;
    this.nodes = new Map([[0, [root]]]);
    this.onEventTypeAttached = onEventTypeAttached;
  }

  // The node with a renderer id (the first node of a markup block), or null.
  getNode(id) {
    const nodes = this.nodes.get(id);
    return nodes ? nodes[0] : null;
  }

  apply(operations) {
    let position = 0;
    const next = () => {
      if (position >= operations.length) throw new Error('the operation list ended early');
      return operations[position++];
    };
    while (position < operations.length) {
      const op = next();
      switch (op) {
        case Op.Insert: {
          const parent = next();
          const before = next();
          this.insert(parent, before, next());
          break;
        }
        case Op.Remove:
          position = this.removeRun(operations, position - 1);
          break;
        case Op.Move: {
          const first = next();
          const last = next();
          const parent = next();
          this.move(first, last, parent, next());
          break;
        }
        case Op.SetAttribute: {
          const element = this.require(next());
          const name = next();
          setAttribute(element, name, next());
          break;
        }
        case Op.RemoveAttribute:
          removeAttribute(this.require(next()), next());
          break;
        case Op.AppendAttribute: {
          const element = this.require(next());
          const name = next();
          appendToAttribute(element, name, next());
          break;
        }
        case Op.SetText: {
          const node = this.require(next());
          node.data = next();
          break;
        }
        case Op.AppendText: {
          const node = this.require(next());
          node.appendData(next());
          break;
        }
        case Op.SetProperty: {
          const element = this.require(next());
          const name = next();
          setProperty(element, name, next());
          break;
        }
        case Op.AttachHandler: {
          const element = this.require(next());
          const type = next();
          const id = next();
          this.attach(element, type, id, next());
          break;
        }
        case Op.DetachHandler: {
          const element = this.require(next());
          element[handlersKey]?.delete(next());
          break;
        }
        case Op.SetTitle:
          this.document.title = next();
          break;
        default:
          throw new Error(`unknown operation ${op}`);
      }
    }
  }

  require(id) {
    const node = this.getNode(id);
    if (!node) throw new Error(`node ${id} does not exist`);
    return node;
  }

  insert(parentId, beforeId, descriptors) {
    const reference = beforeId !== 0 ? this.require(beforeId) : null;
    const container = reference ? reference.parentNode : this.require(parentId);
    const fragment = this.document.createDocumentFragment();
    for (const descriptor of descriptors) this.create(descriptor, container, fragment);
    container.insertBefore(fragment, reference);
  }

  // Creates the node a descriptor describes, as a child of `context` (used for namespaces and
  // markup parsing), and appends it to `target`.
  create(descriptor, context, target) {
    const [kind, id] = descriptor;
    switch (kind) {
      case NodeKind.Element: {
        const [, , tag, attributes, children, handlers, properties] = descriptor;
        const element = inSvg(tag, context)
          ? this.document.createElementNS(SVG_NAMESPACE, tag)
          : this.document.createElement(tag);
        this.register(id, [element]);
        if (attributes) {
          for (let i = 0; i < attributes.length; i += 2) setAttribute(element, attributes[i], attributes[i + 1]);
        }
        if (children) for (const child of children) this.create(child, element, element);
        if (handlers) {
          for (let i = 0; i < handlers.length; i += 3) this.attach(element, handlers[i], handlers[i + 1], handlers[i + 2]);
        }
        // After the children, so that a select's value finds its options.
        if (properties) {
          for (let i = 0; i < properties.length; i += 2) setProperty(element, properties[i], properties[i + 1]);
        }
        target.appendChild(element);
        return;
      }
      case NodeKind.Text: {
        const text = this.document.createTextNode(descriptor[2]);
        this.register(id, [text]);
        target.appendChild(text);
        return;
      }
      case NodeKind.Markup: {
        const nodes = this.parseMarkup(descriptor[2], context);
        this.register(id, nodes);
        for (const node of nodes) target.appendChild(node);
        return;
      }
      case NodeKind.Anchor: {
        const anchor = this.document.createComment('');
        this.register(id, [anchor]);
        target.appendChild(anchor);
        return;
      }
      default:
        throw new Error(`unknown node kind ${kind}`);
    }
  }

  // Fixed markup from the components; parsed inert (a template runs no scripts). Inside SVG it
  // is parsed as SVG content.
  parseMarkup(html, context) {
    const template = this.document.createElement('template');
    const svg = context?.namespaceURI === SVG_NAMESPACE;
    template.innerHTML = svg ? `<svg>${html}</svg>` : html;
    const holder = svg ? template.content.firstChild : template.content;
    const nodes = Array.from(holder.childNodes);
    return nodes.length > 0 ? nodes : [this.document.createTextNode('')];
  }

  register(id, nodes) {
    for (const node of nodes) node[nodeIdKey] = id;
    this.nodes.set(id, nodes);
  }

  unregister(node) {
    const id = node[nodeIdKey];
    if (id !== undefined) this.nodes.delete(id);
    for (let child = node.firstChild; child; child = child.nextSibling) this.unregister(child);
  }

  // The sibling nodes from the first node of `firstId` to the last node of `lastId`.
  range(firstId, lastId) {
    const start = this.require(firstId);
    const lastNodes = this.nodes.get(lastId);
    if (!lastNodes) throw new Error(`node ${lastId} does not exist`);
    const end = lastNodes[lastNodes.length - 1];
    const nodes = [];
    for (let node = start; node; node = node.nextSibling) {
      nodes.push(node);
      if (node === end) return nodes;
    }
    throw new Error(`nodes ${firstId} to ${lastId} are not a run of siblings`);
  }

  // Applies the consecutive remove operations starting at `position` and returns the position
  // after them. When together they remove every child of one parent (a list being cleared), the
  // parent is emptied in one step instead of node by node.
  removeRun(operations, position) {
    const removed = [];
    try {
      while (operations[position] === Op.Remove) {
        if (position + 2 >= operations.length) throw new Error('the operation list ended early');
        for (const node of this.range(operations[position + 1], operations[position + 2])) {
          this.unregister(node);
          removed.push(node);
        }
        position += 3;
      }
    } finally {
      detach(removed);
    }
    return position;
  }

  move(firstId, lastId, parentId, beforeId) {
    const nodes = this.range(firstId, lastId);
    const reference = beforeId !== 0 ? this.require(beforeId) : null;
    const container = reference ? reference.parentNode : this.require(parentId);
    for (const node of nodes) container.insertBefore(node, reference);
  }

  attach(element, type, id, flags) {
    let handlers = element[handlersKey];
    if (!handlers) {
      handlers = new Map();
      element[handlersKey] = handlers;
    }
    handlers.set(type, { id, flags });
    this.onEventTypeAttached(type);
  }
}

// Detaches nodes the applier has already forgotten.
function detach(nodes) {
  if (nodes.length === 0) return;
  const parent = nodes[0].parentNode;
  if (parent && parent.childNodes.length === nodes.length && nodes.every((node) => node.parentNode === parent)) {
    parent.textContent = '';
    return;
  }
  for (const node of nodes) node.remove();
}

// A component's style attribute is applied through the CSSOM: the page's content-security policy
// refuses inline style attributes, and governs only markup and setAttribute, not the CSSOM. The
// text as sent is kept for appends (the CSSOM writes its own form of it back).
function setAttribute(element, name, value) {
  if (name === 'style' && element.style) {
    element[styleTextKey] = value;
    element.style.cssText = value;
    return;
  }
  element.setAttribute(name, value);
}

function removeAttribute(element, name) {
  if (name === 'style') delete element[styleTextKey];
  element.removeAttribute(name);
}

// An element that keeps a growing value itself takes the piece; any other gets the whole value
// set again.
function appendToAttribute(element, name, suffix) {
  if (element[AttributeAppendHook]?.(name, suffix) === true) return;
  const current = name === 'style' && element.style ? element[styleTextKey] : element.getAttribute(name);
  setAttribute(element, name, (current ?? '') + suffix);
}

function setProperty(element, name, value) {
  // Setting the same value again would move the caret of a field being edited.
  if (element[name] !== value) element[name] = value;
}
