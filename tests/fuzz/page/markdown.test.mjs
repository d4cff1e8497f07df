// The answer Markdown element over a generated corpus in the real view: texts built from Markdown,
// answer tags and hostile markup (script, event handlers, script and data links, SVG, frames,
// forms), rendered whole and streamed in pieces. Nothing may run, and every element and attribute
// the element leaves in the page must be one it allows.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { startClient } from '../../e2e/client.mjs';
import { generatedCorpus, PAGE_WATCH, PAGE_WATCH_END } from './pageFuzz.mjs';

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
// Texts rendered per script call; a batch renders in five animation frames.
const BATCH = 100;

function corpus() {
  return generatedCorpus({ fragments: FRAGMENTS, separators: SEPARATORS, count: TEXTS, seed: 20261217 });
}

// Runs in the page: renders every text whole and streamed, answers the texts whose rendering let
// something run or left an element or attribute outside the allow-list.
const RENDER_ALL = `
  const [texts, allowedTags, first] = arguments;
  const allowed = new Set(allowedTags);
${PAGE_WATCH}
  // A render that throws never reports itself: one that has not come after a long wait counts
  // as a finding.
  const rendered = (element, change, index, name) => new Promise((resolve) => {
    const timer = setTimeout(() => {
      findings.push(index + ' ' + name + ': no render');
      resolve();
    }, 20000);
    element.addEventListener('velmora-rendered', () => {
      clearTimeout(timer);
      resolve();
    }, { once: true });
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
  // Every text of the batch renders in the same frames: whole, then streamed in three growing
  // pieces, then finished.
  const stage = (elements, name, change) => Promise.all(elements.map((element, offset) =>
    rendered(element, () => change(element, texts[offset]), first + offset, name)));
  const checkAll = (elements, mode) => elements.forEach((element, offset) => check(element, first + offset, mode));
  return (async () => {
    const wholes = texts.map(() => host.appendChild(document.createElement('velmora-markdown')));
    await stage(wholes, 'whole', (element, text) => element.setAttribute('text', text));
    checkAll(wholes, 'whole');
    const streamed = texts.map(() => host.appendChild(document.createElement('velmora-markdown')));
    streamed.forEach((element) => element.setAttribute('streaming', 'true'));
    for (const part of [4, 2, 1]) {
      await stage(streamed, 'streamed', (element, text) => {
        const end = Math.floor(text.length / part);
        element.setAttribute('text', text.slice(0, end));
        element.setAttribute('tail', text.slice(end, end + 3));
      });
      checkAll(streamed, 'streamed');
    }
    await stage(streamed, 'finished', (element) => element.setAttribute('streaming', 'false'));
    checkAll(streamed, 'finished');
${PAGE_WATCH_END}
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
    const texts = corpus();
    for (let first = 0; first < texts.length; first += BATCH) {
      const { findings, hits } = await session.execute(RENDER_ALL, [texts.slice(first, first + BATCH), ALLOWED_TAGS, first]);
      assert.deepEqual(hits, [], 'texts whose rendering ran a payload');
      assert.deepEqual(findings, [], 'texts left with elements or attributes outside the allow-list, or not rendered');
    }
  });
});
