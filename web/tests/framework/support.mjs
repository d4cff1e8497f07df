import { JSDOM } from 'jsdom';

// A page with the root element the renderer draws into.
export function createPage() {
  const dom = new JSDOM('<!DOCTYPE html><html><head><title></title></head><body><div id="app"></div>' +
    '<div id="velmora-error-ui" hidden></div></body></html>');
  const { document } = dom.window;
  return { window: dom.window, document, root: document.getElementById('app') };
}

// A transport whose C++ side is the test: `deliver` plays a message from C++, `sent` holds
// what the page sent (parsed).
export function createFakeTransport() {
  let handler = null;
  const sent = [];
  return {
    sent,
    send(text) {
      sent.push(JSON.parse(text));
    },
    onMessage(newHandler) {
      handler = newHandler;
    },
    deliver(message) {
      handler(message);
    },
  };
}

const voidElements = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta',
  'source', 'track', 'wbr']);

function escape(text, attribute) {
  let out = text.replaceAll('&', '&amp;').replaceAll('\u00a0', '&nbsp;');
  out = attribute ? out.replaceAll('"', '&quot;') : out.replaceAll('<', '&lt;').replaceAll('>', '&gt;');
  return out;
}

// The markup of `root`'s children with every element's attributes in name order (the order in
// which a page lists attributes depends on its history, not on what it shows).
export function canonicalHtml(root) {
  let out = '';
  const write = (node) => {
    if (node.nodeType === 3) {
      out += escape(node.data, false);
    } else if (node.nodeType === 8) {
      out += `<!--${node.data}-->`;
    } else if (node.nodeType === 1) {
      const tag = node.localName;
      const attributes = Array.from(node.attributes, (a) => [a.name, a.value])
        .sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
      out += `<${tag}`;
      for (const [name, value] of attributes) out += ` ${name}="${escape(value, true)}"`;
      out += '>';
      if (voidElements.has(tag)) return;
      for (const child of node.childNodes) write(child);
      out += `</${tag}>`;
    }
  };
  for (const child of root.childNodes) write(child);
  return out;
}
