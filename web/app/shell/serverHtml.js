// HTML the server sends (agreement texts, announcement bodies) enters the page only through
// sanitizeServerHtml: DOMPurify keeps an allow-list of formatting tags and http(s) links and
// drops everything else — scripts, styles, frames, forms, images, event-handler and style
// attributes. <velmora-server-html html="..."> shows the sanitised markup of its attribute; the
// member's click on one of its links is the navigation the host sends to the system browser.
import createDOMPurify from 'dompurify';

import { nameOf } from '../names.js';

export const SERVER_HTML_TAG = nameOf('ServerHtml', 'Element');
const HTML_ATTRIBUTE = nameOf('ServerHtml', 'HtmlAttribute');
const RENDERED_EVENT = nameOf('ServerHtml', 'RenderedEvent');

export const SERVER_HTML_TAGS = Object.freeze([
  'p', 'br', 'hr', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'strong', 'b', 'em', 'i', 'u', 's', 'small',
  'sub', 'sup', 'mark', 'blockquote', 'code', 'pre', 'ul', 'ol', 'li', 'dl', 'dt', 'dd', 'a',
  'table', 'thead', 'tbody', 'tfoot', 'tr', 'th', 'td', 'caption', 'div', 'span', 'section',
]);
export const SERVER_HTML_ATTRIBUTES = Object.freeze(['href', 'title', 'colspan', 'rowspan', 'start']);
export const HTTP_LINK = /^https?:\/\//i;
// Allowed attributes whose values are no addresses: DOMPurify checks every other allowed
// attribute's value against the link pattern, which would drop them.
const NOT_ADDRESSES = Object.freeze(['colspan', 'rowspan', 'start']);

// One DOMPurify per window whose links may only be http(s); the answer Markdown uses it too.
const purifiers = new WeakMap();
export function purifierFor(window) {
  let purifier = purifiers.get(window);
  if (!purifier) {
    purifier = createDOMPurify(window);
    purifier.addHook('uponSanitizeAttribute', (node, data) => {
      if (data.attrName === 'href' && !HTTP_LINK.test(data.attrValue.trim())) data.keepAttr = false;
    });
    purifiers.set(window, purifier);
  }
  return purifier;
}

// The server's markup as a document fragment of the allow-list only. DOMPurify would keep data-
// and aria- attributes besides the allow-list; they are dropped too, so that the server's markup
// cannot carry the attributes the page's own scripts and styles select on.
export function sanitizeServerHtml(html, window = globalThis) {
  return purifierFor(window).sanitize(String(html ?? ''), {
    ALLOWED_TAGS: [...SERVER_HTML_TAGS],
    ALLOWED_ATTR: [...SERVER_HTML_ATTRIBUTES],
    ALLOW_DATA_ATTR: false,
    ALLOW_ARIA_ATTR: false,
    ALLOWED_URI_REGEXP: HTTP_LINK,
    ADD_URI_SAFE_ATTR: [...NOT_ADDRESSES],
    RETURN_DOM_FRAGMENT: true,
  });
}

export function defineServerHtmlElement(global = globalThis) {
  if (!global.customElements || global.customElements.get(SERVER_HTML_TAG)) return;

  class VelmoraServerHtml extends global.HTMLElement {
    static get observedAttributes() {
      return [HTML_ATTRIBUTE];
    }


    connectedCallback() {
      this.render();
    }

    attributeChangedCallback() {
      if (this.isConnected) this.render();
    }

    render() {
      this.replaceChildren(sanitizeServerHtml(this.getAttribute(HTML_ATTRIBUTE), global));
      this.dispatchEvent(new global.CustomEvent(RENDERED_EVENT));
    }
  }

  global.customElements.define(SERVER_HTML_TAG, VelmoraServerHtml);
}
