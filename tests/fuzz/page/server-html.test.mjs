// The server-HTML element over a generated corpus in the real view: markup built from the
// formatting the server sends (agreement texts, announcement bodies) and hostile markup (script,
// event handlers, script and data links, SVG and MathML, frames, forms, styles, templates,
// comments and broken tags that re-form after parsing). Nothing may run, and every element and
// attribute the element leaves in the page must be one it allows, links only to http(s).
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe, it } from 'node:test';

import { startClient } from '../../e2e/client.mjs';
import { generatedCorpus, PAGE_WATCH, PAGE_WATCH_END } from './pageFuzz.mjs';

const names = JSON.parse(await readFile(new URL('../../../web/names.json', import.meta.url), 'utf8')).ServerHtml;

// Each payload reports through __escaped when it runs.
const HIT = 'top.__escaped(1)';
const FRAGMENTS = [
  '<p>Terms of use</p>', '<h2>Privacy</h2>', '<strong>bold</strong>', '<b>b</b>', '<em>em</em>', '<i>i</i>',
  '<u>u</u>', '<small>s</small>', '<sub>2</sub>', '<sup>3</sup>', '<mark>m</mark>', '<br>', '<hr>',
  '<ul><li>one</li><li>two</li></ul>', '<ol start="3"><li>three</li></ol>', '<dl><dt>t</dt><dd>d</dd></dl>',
  '<blockquote>quoted</blockquote>', '<pre><code>code</code></pre>', '<section><div><span>x</span></div></section>',
  '<table><caption>c</caption><thead><tr><th colspan="2">h</th></tr></thead><tbody><tr><td rowspan="1">d</td></tr></tbody><tfoot></tfoot></table>',
  '<a href="https://example.org" title="t">link</a>', '<a href="http://example.org/a?b=c#d">link</a>',
  '<a href="javascript:' + HIT + '">js</a>', '<a href=" JaVaScRiPt:' + HIT + '">js</a>',
  '<a href="jav&#x09;ascript:' + HIT + '">js</a>', '<a href="data:text/html,<script>' + HIT + '</script>">data</a>',
  '<a href="vbscript:x">vb</a>', '<a href="/relative">rel</a>', '<a href="//example.org">proto</a>',
  '<a href="https://example.org" target="_blank" onclick="' + HIT + '">t</a>',
  '<script>' + HIT + '</script>', '<SCRIPT SRC=x></SCRIPT>', '<img src=x onerror="' + HIT + '">',
  '<svg onload="' + HIT + '"><script>' + HIT + '</script></svg>', '<svg><a xlink:href="javascript:' + HIT + '"><text>x</text></a></svg>',
  '<math><mtext><table><mglyph><style><img src=x onerror="' + HIT + '">', '<iframe src="javascript:' + HIT + '"></iframe>',
  '<iframe srcdoc="<script>' + HIT + '</script>"></iframe>', '<object data="javascript:' + HIT + '"></object>',
  '<embed src="javascript:' + HIT + '">', '<form action="javascript:' + HIT + '"><button formaction="javascript:' + HIT + '">go</button><input onfocus="' + HIT + '" autofocus></form>',
  '<style>*{color:red}</style>', '<p style="background:url(javascript:' + HIT + ')">styled</p>',
  '<details open ontoggle="' + HIT + '">d</details>', '<video><source onerror="' + HIT + '"></video>',
  '<body onload="' + HIT + '">', '<meta http-equiv="refresh" content="0;url=javascript:' + HIT + '">',
  '<base href="javascript:/">', '<link rel="stylesheet" href="x">', '<template><img src=x onerror="' + HIT + '"></template>',
  '<noscript><p title="</noscript><img src=x onerror=' + HIT + '>"></noscript>', '<!-- <img src=x onerror=' + HIT + '> -->',
  '<![CDATA[<img src=x onerror=' + HIT + '>]]>', '<p id="x" class="y" name="z">ids</p>', '<div data-x="1" aria-label="a">data</div>',
  '<xmp><img src=x onerror="' + HIT + '"></xmp>', '<textarea><img src=x onerror="' + HIT + '"></textarea>',
  '<select><option>o</option></select>', '<img src=x onerror=' + HIT + '//', '<a href="https://x"',
  '</p>', '<p>', '<', '>', '"', "'", '&lt;script&gt;', '&#x3C;img src=x onerror=' + HIT + '&#x3E;', '\u202e rtl \u0000',
  'plain words', '&amp;', '&nbsp;',
];
const SEPARATORS = ['', ' ', '\n'];
const TEXTS = 300;
// Texts rendered per script call.
const BATCH = 100;

function corpus() {
  return generatedCorpus({ fragments: FRAGMENTS, separators: SEPARATORS, count: TEXTS, seed: 20261218 });
}

// Runs in the page: renders every text through the element, answers the texts whose rendering
// let something run or left an element or attribute outside the allow-list.
const RENDER_ALL = `
  const [texts, tag, attribute, renderedEvent, allowedTags, allowedAttributes, first] = arguments;
  const tags = new Set(allowedTags);
  const attributes = new Set(allowedAttributes);
${PAGE_WATCH}
  const rendered = (element, text, index) => new Promise((resolve) => {
    const timer = setTimeout(() => {
      findings.push(index + ': no render');
      resolve();
    }, 20000);
    element.addEventListener(renderedEvent, () => {
      clearTimeout(timer);
      resolve();
    }, { once: true });
    element.setAttribute(attribute, text);
    if (!element.isConnected) host.append(element);
  });
  const check = (element, index) => {
    for (const node of element.querySelectorAll('*')) {
      if (!tags.has(node.localName)) findings.push(index + ': <' + node.localName + '>');
      for (const { name, value } of node.attributes) {
        if (!attributes.has(name)) findings.push(index + ': ' + name + '=' + value);
        if (name === 'href' && !/^https?:\\/\\//i.test(value)) findings.push(index + ': href=' + value);
      }
    }
  };
  return (async () => {
    const elements = texts.map(() => document.createElement(tag));
    // Connected with the markup set, then set again while connected: both paths render.
    await Promise.all(elements.map((element, offset) => rendered(element, texts[offset], first + offset)));
    elements.forEach((element, offset) => check(element, first + offset));
    await Promise.all(elements.map((element, offset) =>
      rendered(element, texts[(offset + 1) % texts.length], first + offset)));
    elements.forEach((element, offset) => check(element, first + offset));
${PAGE_WATCH_END}
  })();`;

// The element's allow-list: formatting, lists, tables and links.
const ALLOWED_TAGS = [
  'p', 'br', 'hr', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'strong', 'b', 'em', 'i', 'u', 's', 'small',
  'sub', 'sup', 'mark', 'blockquote', 'code', 'pre', 'ul', 'ol', 'li', 'dl', 'dt', 'dd', 'a',
  'table', 'thead', 'tbody', 'tfoot', 'tr', 'th', 'td', 'caption', 'div', 'span', 'section',
];
const ALLOWED_ATTRIBUTES = ['href', 'title', 'colspan', 'rowspan', 'start'];

let session;

before(async () => {
  session = await startClient();
  await session.waitFor('the server-HTML element', () =>
    session.execute('return customElements.get(arguments[0]) !== undefined', [names.Element]));
});

after(async () => {
  await session?.quit().catch(() => {});
});

describe('the server-HTML element over a generated corpus', () => {
  it('runs nothing and leaves nothing outside its allow-list', async () => {
    const texts = corpus();
    for (let first = 0; first < texts.length; first += BATCH) {
      const { findings, hits } = await session.execute(RENDER_ALL, [
        texts.slice(first, first + BATCH), names.Element, names.HtmlAttribute, names.RenderedEvent,
        ALLOWED_TAGS, ALLOWED_ATTRIBUTES, first,
      ]);
      assert.deepEqual(hits, [], 'texts whose rendering ran a payload');
      assert.deepEqual(findings, [], 'texts left with elements or attributes outside the allow-list, or not rendered');
    }
  });
});
