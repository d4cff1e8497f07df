// The answer Markdown element over a generated corpus in the real view: texts built from Markdown,
// answer tags and hostile markup (script, event handlers, script and data links, SVG, frames,
// forms), rendered whole and streamed in pieces. Nothing may run, and every element and attribute
// the element leaves in the page must be one it allows.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { startClient } from '../../e2e/client.mjs';

// Each payload reports through __escaped when it runs.
const HIT = 'top.__escaped(1)';
const FRAGMENTS = [
  '# Title', '## Dosing', '**bold** and *em*', '~~gone~~', '`code`', '```\ncode block\n```',
  '```workflow\n{"title":"<img src=x onerror=' + HIT + '>","fields":[{"label":"<b>x</b>"}]}\n```',
  '```workflow\nnot json\n```', '- item\n- item', '1. one\n2. two', '> quoted', '---',
  '| a | b |\n|---|---|\n| <script>' + HIT + '</script> | c |',
  '[link](https://example.org "title")', '[bad](javascript:' + HIT + ')', '[bad](JaVaScRiPt:' + HIT + ')',
  '[data](data:text/html,<script>' + HIT + '</script>)', '<javascript:' + HIT + '>', '<https://example.org>',
  '![image](https://example.org/a.png)', '![x](x" onerror="' + HIT + ')',
  '<script>' + HIT + '</script>', '<img src=x onerror="' + HIT + '">', '<svg onload="' + HIT + '"></svg>',
  '<iframe srcdoc="<script>' + HIT + '</script>"></iframe>', '<a href="javascript:' + HIT + '">a</a>',
  '<form action="javascript:' + HIT + '"><button>go</button></form>', '<style>*{color:red}</style>',
  '<details open ontoggle="' + HIT + '">', '<math><mi xlink:href="javascript:' + HIT + '">x</mi></math>',
  '<citation id="1" resourceId="2" page="3" title="<img src=x onerror=' + HIT + '>">quote</citation>',
  '<Cite source="x" onclick="' + HIT + '">q</Cite>', '"quoted" <citation id="4"/>', '<citation',
  '<drug name="<svg onload=' + HIT + '>">ibuprofen</drug>', '<figure id="5">x</figure>',
  '&lt;script&gt;', '&#x3C;img src=x onerror=' + HIT + '&#x3E;', '[[searching]]', '\u202e rtl \u0000',
  'plain words', '*', '_', '[', ']', '(', ')', '<', '>', '"', '\\',
];
const SEPARATORS = ['', ' ', '\n', '\n\n'];
const TEXTS = 300;

// A small deterministic generator, so that a failing text can be found again by its number.
function generator(seed) {
  let state = seed >>> 0;
  return (limit) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state % limit;
  };
}

function corpus() {
  const next = generator(20261217);
  const texts = [];
  for (let i = 0; i < TEXTS; ++i) {
    let text = '';
    for (let parts = 1 + next(10); parts > 0; --parts) {
      text += FRAGMENTS[next(FRAGMENTS.length)] + SEPARATORS[next(SEPARATORS.length)];
    }
    texts.push(text);
  }
  return texts;
}

// Runs in the page: renders every text whole and streamed, answers the texts whose rendering let
// something run or left an element or attribute outside the allow-list.
const RENDER_ALL = `
  const [texts, allowedTags] = arguments;
  const allowed = new Set(allowedTags);
  const hits = [];
  window.__escaped = () => hits.push(current);
  let current = -1;
  const findings = [];
  const host = document.createElement('div');
  document.body.append(host);
  const rendered = (element, change) => new Promise((resolve) => {
    element.addEventListener('velmora-rendered', resolve, { once: true });
    change();
  });
  const badAttribute = (element, attribute) => {
    const name = attribute.name.toLowerCase();
    if (name.startsWith('on') || ['src', 'srcdoc', 'style', 'action', 'formaction', 'xlink:href'].includes(name)) return true;
    return name === 'href' && !/^https?:\\/\\//i.test(attribute.value);
  };
  const check = (element, index, mode) => {
    for (const node of element.querySelectorAll('*')) {
      if (!allowed.has(node.localName)) findings.push(index + ' ' + mode + ': <' + node.localName + '>');
      for (const attribute of node.attributes) {
        if (badAttribute(node, attribute)) findings.push(index + ' ' + mode + ': ' + attribute.name + '=' + attribute.value);
      }
    }
  };
  return (async () => {
    for (const [index, text] of texts.entries()) {
      current = index;
      const whole = document.createElement('velmora-markdown');
      host.append(whole);
      await rendered(whole, () => whole.setAttribute('text', text));
      check(whole, index, 'whole');
      const streamed = document.createElement('velmora-markdown');
      host.append(streamed);
      streamed.setAttribute('streaming', 'true');
      for (const end of [text.length >> 2, text.length >> 1, text.length]) {
        await rendered(streamed, () => {
          streamed.setAttribute('text', text.slice(0, end));
          streamed.setAttribute('tail', text.slice(end, end + 3));
        });
        check(streamed, index, 'streamed');
      }
      await rendered(streamed, () => streamed.setAttribute('streaming', 'false'));
      check(streamed, index, 'finished');
      host.replaceChildren();
    }
    // Handlers of resources that failed to load would run by now.
    await new Promise((resolve) => setTimeout(resolve, 200));
    host.remove();
    return { findings: findings.slice(0, 20), hits: [...new Set(hits)].slice(0, 20) };
  })();`;

// The Markdown allow-list and the elements the element itself builds for tags and workflows.
const ALLOWED_TAGS = [
  'p', 'br', 'hr', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'strong', 'em', 's', 'code', 'pre', 'blockquote',
  'ul', 'ol', 'li', 'a', 'table', 'thead', 'tbody', 'tr', 'th', 'td', 'div',
  'span', 'button', 'form', 'label', 'select', 'option',
];

let session;

before(async () => {
  session = await startClient();
  await session.waitFor('the answer Markdown element', () =>
    session.execute("return customElements.get('velmora-markdown') !== undefined"));
});

after(async () => {
  await session?.quit().catch(() => {});
});

describe('the answer Markdown element over a generated corpus', () => {
  it('runs nothing and leaves nothing outside its allow-list', async () => {
    const { findings, hits } = await session.execute(RENDER_ALL, [corpus(), ALLOWED_TAGS]);
    assert.deepEqual(hits, [], 'texts whose rendering ran a payload');
    assert.deepEqual(findings, [], 'elements or attributes outside the allow-list');
  });
});
