// Server HTML in a real DOM (jsdom): only the allow-list survives, nothing of it runs, and its
// links are left to the member's click (the host sends that navigation to the browser).
import assert from 'node:assert/strict';
import { beforeEach, describe, it } from 'node:test';

import { JSDOM } from 'jsdom';

import { defineServerHtmlElement, sanitizeServerHtml, SERVER_HTML_TAG, SERVER_HTML_TAGS } from '../../app/shell/serverHtml.js';

const dom = new JSDOM('<!doctype html><body></body>', { pretendToBeVisual: true, runScripts: 'outside-only' });
const window = dom.window;
defineServerHtmlElement(window);

const HOSTILE = [
  '<p>Hello <strong>member</strong></p>',
  '<script>window.ran = true</script>',
  '<img src="x" onerror="window.ran = true">',
  '<p onclick="window.ran = true" style="position:fixed">styled</p>',
  '<iframe src="https://example.org/"></iframe><object data="x"></object><embed src="x">',
  '<style>body{display:none}</style><link rel="stylesheet" href="https://example.org/x.css">',
  '<form action="https://example.org/"><input name="password"></form>',
  '<a href="javascript:window.ran = true">js</a><a href="data:text/html,hi">data</a>',
  '<a href="https://velmora.example.org/privacy" target="_blank">privacy</a><a href="http://example.org/">plain</a>',
  '<svg><script>window.ran = true</script></svg><math><mi xlink:href="javascript:alert(1)"></mi></math>',
  '<div data-scope="chat" data-citation-id="1" aria-hidden="true" role="dialog" id="velmora-notices" class="x">own</div>',
].join('');

beforeEach(() => {
  window.ran = false;
  window.document.body.replaceChildren();
});

describe('sanitizeServerHtml', () => {
  it('keeps formatting and http(s) links and drops everything that could run or restyle', () => {
    const holder = window.document.createElement('div');
    holder.append(sanitizeServerHtml(HOSTILE, window));
    const allowed = new Set(SERVER_HTML_TAGS);
    for (const element of holder.querySelectorAll('*')) {
      assert.ok(allowed.has(element.localName), `${element.localName} survived`);
      for (const attribute of element.attributes) {
        assert.ok(['href', 'title', 'colspan', 'rowspan', 'start'].includes(attribute.name), `${attribute.name} survived`);
      }
    }
    assert.deepEqual([...holder.querySelectorAll('a[href]')].map((a) => a.getAttribute('href')),
      ['https://velmora.example.org/privacy', 'http://example.org/']);
    assert.match(holder.textContent, /Hello member/);
    assert.match(holder.textContent, /styled/);
    assert.equal(window.ran, false);
  });

  it('keeps the list start and the table spans of its allow-list', () => {
    const holder = window.document.createElement('div');
    holder.append(sanitizeServerHtml('<ol start="3"><li>c</li></ol><table><tr><td colspan="2" rowspan="3">a</td></tr></table>', window));
    assert.equal(holder.innerHTML, '<ol start="3"><li>c</li></ol><table><tbody><tr><td colspan="2" rowspan="3">a</td></tr></tbody></table>');
  });

  it('treats a missing text as empty', () => {
    assert.equal(sanitizeServerHtml(null, window).childNodes.length, 0);
  });
});

describe('the server HTML element', () => {
  it('renders its attribute, again when it changes, and leaves a link click to the link', () => {
    const element = window.document.createElement(SERVER_HTML_TAG);
    element.setAttribute('html', '<p>first</p>');
    window.document.body.append(element);
    assert.equal(element.innerHTML, '<p>first</p>');
    element.setAttribute('html', HOSTILE);
    assert.equal(element.querySelector('script, img, iframe, style, form'), null);
    const link = element.querySelector('a[href^="https"]');
    const click = new window.MouseEvent('click', { bubbles: true, cancelable: true });
    link.dispatchEvent(click);
    assert.equal(click.defaultPrevented, false, 'the click is the navigation the host judges');
    assert.equal(window.ran, false);
  });
});
