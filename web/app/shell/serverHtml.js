// HTML the server sends (agreement texts, announcement bodies) enters the page only through
// sanitizeServerHtml: DOMPurify keeps an allow-list of formatting tags and http(s) links and
// drops everything else — scripts, styles, frames, forms, images, event-handler and style
// attributes. <velmora-server-html html="..."> shows the sanitised markup of its attribute; a
// click on one of its links opens the address in the system browser instead of the view.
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
    RETURN_DOM_FRAGMENT: true,
  });
}

export function defineServerHtmlElement(global = globalThis) {
  if (!global.customElements || global.customElements.get(SERVER_HTML_TAG)) return;

  class VelmoraServerHtml extends global.HTMLElement {
    static get observedAttributes() {
      return [HTML_ATTRIBUTE];
    }

    constructor() {
      super();
      this.addEventListener('click', (event) => this.onClick(event));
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

    onClick(event) {
      const link = event.target.closest?.('a[href]');
      if (!link || !this.contains(link)) return;
      event.preventDefault();
      global.velmora?.shell?.openExternal(link.getAttribute('href'))?.catch?.(() => {});
    }
  }

  global.customElements.define(SERVER_HTML_TAG, VelmoraServerHtml);
}
