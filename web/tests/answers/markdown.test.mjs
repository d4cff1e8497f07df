// The answer Markdown element in a real DOM (jsdom): rendering, streaming by blocks, the tags'
// interactive forms, and hostile content that must neither run nor leave the allow-list.
import assert from 'node:assert/strict';
import { beforeEach, describe, it } from 'node:test';

import { JSDOM } from 'jsdom';

import { PatchApplier } from '../../framework/patchApplier.js';
import { NodeKind as K, Op } from '../../framework/protocol.js';
import { registerDrugSummary } from '../../app/answers/drugSummary.js';
import { defineMarkdownElement, TAG } from '../../app/answers/markdownElement.js';
import { ALLOWED_TAGS, sanitizeMarkdownHtml } from '../../app/answers/markdownRenderer.js';

const dom = new JSDOM('<!doctype html><body></body>', { pretendToBeVisual: true });
const window = dom.window;
defineMarkdownElement(window);

const BUILT_TAGS = new Set(['span', 'button', 'form', 'label', 'select', 'option', 'ol', 'li', 'div']);
let calls;

beforeEach(() => {
  calls = [];
  const record = (name) => (...args) => {
    calls.push([name, ...args]);
    return Promise.resolve(name === 'fetchFigureAnnotations'
      ? JSON.stringify({ callouts: [{ label: '<img src=x onerror=alert(1)>', explanation: 'Aorta' }] })
      : true);
  };
  window.velmora = {
    chat: {
      engagement: { openCitationInViewer: record('openCitationInViewer'), fetchFigureAnnotations: record('fetchFigureAnnotations'), trackEngagement: record('trackEngagement') },
      workflow: { sendWorkflowMessage: record('sendWorkflowMessage') },
    },
  };
  window.document.body.replaceChildren();
});

function element() {
  const created = window.document.createElement(TAG);
  window.document.body.append(created);
  return created;
}

function set(target, attributes) {
  const rendered = new Promise((resolve) => target.addEventListener('velmora-rendered', resolve, { once: true }));
  for (const [name, value] of Object.entries(attributes)) target.setAttribute(name, value);
  return rendered;
}

function assertHarmless(target, label) {
  for (const node of target.querySelectorAll('*')) {
    const name = node.localName;
    assert.ok(ALLOWED_TAGS.includes(name) || BUILT_TAGS.has(name), `${label}: <${name}> left the allow-list`);
    for (const attribute of node.attributes) assert.ok(!/^on/i.test(attribute.name), `${label}: handler ${attribute.name}`);
  }
  for (const link of target.querySelectorAll('[href]')) assert.match(link.getAttribute('href'), /^https?:\/\//, label);
}

describe('the Markdown element', () => {
  it('renders a finished answer with numbered citations, one per source', async () => {
    const target = element();
    await set(target, {
      text: '# Dose\n\nTake <citation title="Guide" resource="12" page="4" version="7">5 mg</citation>, '
        + '<CITE title="Guide" resource="12" page="4">five</CITE> and <ref title="Atlas" resource="3">x</ref>.',
      streaming: 'false',
      'message-id': '41',
    });
    assert.equal(target.querySelector('h1').textContent, 'Dose');
    assert.deepEqual([...target.querySelectorAll('.md-citation__number')].map((b) => b.textContent), ['1', '1', '2']);
    target.querySelectorAll('.md-citation__number')[2].click();
    assert.deepEqual(calls.at(-1), ['openCitationInViewer', 3, null, null, 'x', 'Atlas']);
  });

  it('keeps finished blocks while streaming and renders the open one again', async () => {
    const target = element();
    await set(target, { streaming: 'true', text: 'First block.\n\nSecond', tail: '' });
    const first = target.querySelector('p');
    await set(target, { text: 'First block.\n\nSecond block.\n\n```js\na\n\nb\n', tail: '' });
    assert.equal(target.querySelector('p'), first, 'the finished block is the same node');
    await set(target, { text: 'First block.\n\nSecond block.\n\n```js\na\n\nb\n```\n\nLast', tail: ' words' });
    assert.equal(target.querySelector('p'), first);
    assert.match(target.querySelector('pre').textContent, /a\n\nb/);
    assert.equal([...target.querySelectorAll('p')].at(-1).textContent, 'Last words');
    await set(target, { streaming: 'false' });
    assert.equal(target.querySelectorAll('p').length, 3);
  });

  it('takes appends to its text from the patch applier and renders them as the whole text', async () => {
    const applier = new PatchApplier(window.document.body);
    const pieces = ['ond', ' block.\n\nThird <citation title="G" resource="2">q', 'uote</cita', 'tion> and', '\n\nopen'];
    const whole = `First block.\n\nSec${pieces.join('')}`;
    const rendered = (target) => new Promise((resolve) => target.addEventListener('velmora-rendered', resolve, { once: true }));
    applier.apply([Op.Insert, 0, 0, [[K.Element, 1, TAG, ['streaming', 'true', 'text', 'First block.\n\nSec', 'tail', '']]]]);
    const target = applier.getNode(1);
    await rendered(target);
    const first = target.querySelector('p');
    for (const piece of pieces) {
      applier.apply([Op.AppendAttribute, 1, 'text', piece]);
      await rendered(target);
    }
    applier.apply([Op.AppendAttribute, 1, 'tail', ' words']);
    await rendered(target);
    assert.equal(target.getAttribute('text'), 'First block.\n\nSec', 'the attribute keeps the value last set');
    assert.equal(target.getAttribute('tail'), ' words', 'other attributes are appended to as usual');
    assert.equal(target.text, whole);
    assert.equal(target.querySelector('p'), first, 'the finished block is the same node');

    const reference = element();
    await set(reference, { streaming: 'true', text: whole, tail: ' words' });
    assert.equal(target.textContent, reference.textContent);
    applier.apply([Op.SetAttribute, 1, 'streaming', 'false']);
    await Promise.all([rendered(target), set(reference, { streaming: 'false' })]);
    assert.equal(target.innerHTML, reference.innerHTML);

    applier.apply([Op.SetAttribute, 1, 'streaming', 'true', Op.SetAttribute, 1, 'text', 'New\n\nanswer', Op.SetAttribute, 1, 'tail', '']);
    await rendered(target);
    assert.equal(target.text, 'New\n\nanswer');
    assert.deepEqual([...target.querySelectorAll('p')].map((p) => p.textContent), ['New', 'answer']);
  });

  it('gives drug mentions, figures, workflows and links their actions', async () => {
    const show = [];
    registerDrugSummary({ invokeMethodAsync: async (...args) => show.push(args) });
    const target = element();
    await set(target, {
      streaming: 'false',
      'message-id': '7',
      text: 'Take <drug name="metformin">Metformin</drug>. <figure-ref resource="5" page="2"/>\n\n'
        + '[site](https://example.org/a)\n\n```workflow\n{"title":"Age","message":"My age","questions":[{"key":"age","label":"Age?","options":["<18","18-65"]}]}\n```\n',
    });
    target.querySelector('.md-drug').click();
    assert.deepEqual(show, [['Show', 'metformin']]);

    await new Promise((resolve) => window.setTimeout(resolve, 0));
    assert.deepEqual(calls.find((c) => c[0] === 'fetchFigureAnnotations'), ['fetchFigureAnnotations', 5, 2]);
    assert.equal(target.querySelector('.md-figure li').textContent, '<img src=x onerror=alert(1)>: Aorta');

    const select = target.querySelector('.md-workflow select');
    select.value = '18-65';
    target.querySelector('.md-workflow').dispatchEvent(new window.Event('submit', { cancelable: true }));
    assert.deepEqual(calls.at(-1), ['sendWorkflowMessage', 'My age', '{"age":"18-65"}']);

    // The click is left to the link (the host sends the member's click to the browser).
    const click = new window.MouseEvent('click', { bubbles: true, cancelable: true });
    target.querySelector('a').dispatchEvent(click);
    assert.equal(click.defaultPrevented, false);
    assert.deepEqual(calls.at(-1), ['trackEngagement', 'answer_link_open', 7, 'https://example.org/a', null]);
    assertHarmless(target, 'actions');
  });

  const hostile = [
    ['script tag', '<script>window.ran = 1</script>'],
    ['event handler attribute', '<img src=x onerror="window.ran=1"> <a href="https://x" onclick="window.ran=1">a</a>'],
    ['javascript link', '[click](javascript:window.ran=1) [data](data:text/html,<script>1</script>) <javascript:alert(1)>'],
    ['protocol-relative link', '[x](//evil.example/)'],
    ['SVG', '<svg><script>window.ran=1</script><animate onbegin="window.ran=1"/></svg>'],
    ['MathML', '<math><mtext><table><mglyph><style><img src=x onerror=window.ran=1></style></mglyph></table></mtext></math>'],
    ['citation attribute breaking out', '<citation title="x&quot; onmouseover=&quot;window.ran=1" resource="1"><img src=x onerror=window.ran=1></citation>'],
    ['drug label markup', '<drug name="x"><b onclick="window.ran=1">bold</b></drug>'],
    ['placeholder forgery', '\uE0000\uE001 and \uE000' + '99\uE001'],
    ['workflow with markup', '```workflow\n{"title":"<img src=x onerror=window.ran=1>","questions":[{"key":"k","label":"<b>l</b>","options":["<i>o</i>"]}]}\n```'],
  ];

  for (const [name, text] of hostile) {
    it(`keeps ${name} harmless, whole and streamed`, async () => {
      const whole = element();
      await set(whole, { streaming: 'false', text });
      assertHarmless(whole, name);

      const streamed = element();
      for (let end = 1; end <= text.length; end += 3) {
        await set(streamed, { streaming: 'true', text: text.slice(0, end), tail: '' });
        assertHarmless(streamed, `${name} after ${end}`);
      }
      assert.equal(window.ran, undefined);
    });
  }
});

describe('the Markdown sanitiser', () => {
  // Like server HTML: no data- or aria- attributes beyond the allow-list (the page's own scripts
  // and styles select on them); the workflow marker and a list's start are kept.
  it('keeps the attributes of its allow-list and only those', () => {
    const holder = window.document.createElement('div');
    holder.append(sanitizeMarkdownHtml(
      '<p data-scope="chat-input" aria-hidden="true" data-citation-id="1">text</p><div data-workflow="0" aria-label="x"></div>'
        + '<ol start="3"><li>third</li></ol>',
      window,
    ));
    assert.equal(holder.innerHTML, '<p>text</p><div data-workflow="0"></div><ol start="3"><li>third</li></ol>');
  });
});
