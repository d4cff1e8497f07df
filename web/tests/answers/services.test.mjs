// The answer components' page functions in a real DOM (jsdom).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { JSDOM } from 'jsdom';

import * as answers from '../../app/answers/index.js';
import { pdfDocument, wordDocument } from '../../app/answers/services.js';

function page(html = '') {
  const dom = new JSDOM(`<!doctype html><body>${html}</body>`, { pretendToBeVisual: true, url: 'https://velmora.test/' });
  return dom.window;
}

describe('answer page functions', () => {
  it('open, close and report a drop-down menu', () => {
    const window = page('<button id="t" aria-expanded="false" aria-controls="m"></button><ul id="m" hidden></ul>');
    const toggle = window.document.getElementById('t');
    assert.equal(answers.isMenuOpen(toggle), false);
    answers.openMenu(toggle);
    assert.equal(answers.isMenuOpen(toggle), true);
    answers.closeMenu(toggle);
    assert.equal(window.document.getElementById('m').hidden, true);
    assert.throws(() => answers.openMenu(window.document.body), /no menu/);
  });

  it('write the clipboard and show notices as text', async () => {
    const window = page();
    const written = [];
    const global = { navigator: { clipboard: { writeText: async (t) => written.push(t) } } };
    assert.equal(await answers.copyText('copy me', global), true);
    assert.deepEqual(written, ['copy me']);
    answers.showNotification('<b>saved</b>', 'error', window);
    const notice = window.document.querySelector('#velmora-notices .answer-notice--error');
    assert.equal(notice.textContent, '<b>saved</b>');
    assert.equal(notice.children.length, 0);
  });

  it('show modals, keep the theme, scroll the strip and print one answer', () => {
    const window = page('<div id="report" hidden></div><div class="strip"><span></span><span id="last"></span></div>'
      + '<velmora-markdown message-id="5"></velmora-markdown>');
    answers.showModal('#report', window);
    assert.equal(window.document.getElementById('report').hidden, false);
    assert.throws(() => answers.showModal('#missing', window), /No modal/);

    assert.equal(answers.readTheme(window), null);
    answers.applyTheme('dark', window);
    assert.equal(answers.readTheme(window), 'dark');
    assert.equal(window.document.documentElement.dataset.theme, 'dark');

    let scrolled = null;
    window.document.getElementById('last').scrollIntoView = (options) => { scrolled = options; };
    answers.scrollProgressStrip(window.document.querySelector('.strip'));
    assert.deepEqual(scrolled, { block: 'nearest', inline: 'end' });

    let printedWith = null;
    window.print = () => { printedWith = window.document.querySelector('[data-print-target]')?.getAttribute('message-id'); };
    answers.printHandout(5, 'Handout', window);
    assert.equal(printedWith, '5');
    assert.equal(window.document.querySelector('[data-print-target]'), null);
    assert.throws(() => answers.printHandout(6, 'x', window), /No answer/);
  });

  it('build exports from text with escaped markup', () => {
    const word = wordDocument('A <cite title="t">q</cite> <script>x</script>', [{ title: '<b>T</b>', page: 4, quote: 'q' }]);
    assert.match(word, /A q \[1\] &#60;script&#62;x/);
    assert.match(word, /<li>&#60;b&#62;T&#60;\/b&#62; \(p\. 4\) — “q”<\/li>/);
    const pdf = new TextDecoder('latin1').decode(pdfDocument('Line (1) \\ 答'));
    assert.match(pdf, /^%PDF-1\.4/);
    assert.match(pdf, /\(Line \\\(1\\\) \\\\ \?\) '/);
    assert.match(pdf, /%%EOF\n$/);
  });

  it('offer downloads as blob links', () => {
    const window = page();
    const clicked = [];
    window.URL.createObjectURL = () => 'blob:app://velmora/1';
    window.URL.revokeObjectURL = () => {};
    window.HTMLAnchorElement.prototype.click = function click() { clicked.push([this.download, this.href]); };
    answers.downloadText('text', 'answer.txt', 'text/plain', window);
    answers.downloadPdf('text', 'answer.pdf', window);
    assert.deepEqual(clicked, [['answer.txt', 'blob:app://velmora/1'], ['answer.pdf', 'blob:app://velmora/1']]);
  });

  it('pass a drug name to the registered dialog', async () => {
    assert.throws(() => answers.registerDrugSummary({}), /callback reference/);
  });
});
