// Answer Markdown to a sanitised document fragment: markdown-it (CommonMark, raw HTML off, links
// only to http(s)), then DOMPurify with an allow-list of the tags and attributes Markdown makes.
import MarkdownIt from 'markdown-it';

import { HTTP_LINK as SAFE_LINK, purifierFor } from '../shell/serverHtml.js';
import { extractTags } from './answerTags.js';

export const ALLOWED_TAGS = Object.freeze([
  'p', 'br', 'hr', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'strong', 'em', 's', 'code', 'pre', 'blockquote',
  'ul', 'ol', 'li', 'a', 'table', 'thead', 'tbody', 'tr', 'th', 'td', 'div',
]);
export const ALLOWED_ATTR = Object.freeze(['href', 'title', 'start', 'data-workflow']);
// Allowed attributes whose values are no addresses: DOMPurify checks every other allowed
// attribute's value against the link pattern, which would drop them.
const NOT_ADDRESSES = Object.freeze(['start', 'data-workflow']);

const markdown = new MarkdownIt('commonmark', { html: false, linkify: false });
markdown.validateLink = (url) => SAFE_LINK.test(url.trim());
markdown.enable('table');
markdown.enable('strikethrough');
// A workflow block becomes an empty marker holding its JSON as text; the element builds the form.
const defaultFence = markdown.renderer.rules.fence;
markdown.renderer.rules.fence = (tokens, index, options, env, self) => {
  const token = tokens[index];
  if (token.info.trim() === 'workflow') {
    env.workflows.push(token.content);
    return `<div data-workflow="${env.workflows.length - 1}"></div>\n`;
  }
  return defaultFence(tokens, index, options, env, self);
};

// The HTML markdown-it made, as a document fragment of the allow-list only. As for server HTML,
// DOMPurify's own allowance of data- and aria- attributes is off: nothing in an answer may carry
// the attributes the page's scripts and styles select on (the workflow marker is allowed by
// name; citations and tags are rebuilt by DOM calls after sanitising).
export function sanitizeMarkdownHtml(html, window) {
  return purifierFor(window).sanitize(html, {
    ALLOWED_TAGS: [...ALLOWED_TAGS],
    ALLOWED_ATTR: [...ALLOWED_ATTR],
    ALLOW_DATA_ATTR: false,
    ALLOW_ARIA_ATTR: false,
    ALLOWED_URI_REGEXP: SAFE_LINK,
    ADD_URI_SAFE_ATTR: [...NOT_ADDRESSES],
    RETURN_DOM_FRAGMENT: true,
  });
}

// Renders one piece of answer text; `tags` and `workflows` collect what the element rebuilds.
export function renderMarkdown(source, window) {
  const { text, tags } = extractTags(source);
  const env = { workflows: [] };
  const html = markdown.render(text, env);
  return { fragment: sanitizeMarkdownHtml(html, window), tags, workflows: env.workflows };
}
