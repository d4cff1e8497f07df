// The answer components' page functions in a real DOM (jsdom).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { inflateRawSync } from 'node:zlib';

import { JSDOM } from 'jsdom';

import * as answers from '../../app/answers/index.js';
import { pdfDocument, wordDocument } from '../../app/answers/services.js';

// The text of one entry of a zip archive (stored or deflated), found by its local header.
function zipEntry(bytes, name) {
  const data = Buffer.from(bytes);
  for (let at = data.indexOf('PK\x03\x04', 0, 'latin1'); at >= 0; at = data.indexOf('PK\x03\x04', at + 4, 'latin1')) {
    const method = data.readUInt16LE(at + 8);
    const size = data.readUInt32LE(at + 18);
    const nameLength = data.readUInt16LE(at + 26);
    const extraLength = data.readUInt16LE(at + 28);
    if (data.toString('utf8', at + 30, at + 30 + nameLength) !== name) continue;
    const start = at + 30 + nameLength + extraLength;
    const body = data.subarray(start, start + size);
    return (method === 8 ? inflateRawSync(body) : body).toString('utf8');
  }
  throw new Error(`no ${name} in the archive`);
}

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

  it('build a Word file that opens: a zip with the document part', async () => {
    const bytes = await wordDocument(
      'Take it with meals <citation title="Guide" page="4">with food</citation>.\n\n<script>x</script> stays text',
      [{ title: 'Guide', page: 4, quote: 'with food' }],
    );
    assert.equal(Buffer.from(bytes.subarray(0, 2)).toString('latin1'), 'PK');
    const xml = zipEntry(bytes, 'word/document.xml');
    assert.match(xml, /Take it with meals with food \[1\]\./);
    assert.match(xml, /&lt;script&gt;x&lt;\/script&gt; stays text/);
    assert.match(xml, /1\. Guide \(p\. 4\) — “with food”/);
    assert.ok(zipEntry(bytes, '[Content_Types].xml').includes('wordprocessingml'));
  });

  it('build a PDF that holds the answer and its sources on as many pages as needed', async () => {
    const content = `Take it with meals [1].\n\nSources\n1. Guide (p. 4) 答\n${'long line '.repeat(800)}`;
    const pdf = Buffer.from(await pdfDocument(content)).toString('latin1');
    assert.match(pdf, /^%PDF-/);
    assert.match(pdf, /\(Take it with meals \[1\]\.\)/);
    assert.match(pdf, /\(1\. Guide \\\(p\. 4\\\) \?\)/);
    assert.ok((pdf.match(/\/Type \/Page\b/g) ?? []).length >= 2);
    assert.match(pdf, /%%EOF\s*$/);
  });

  it('offer downloads as blob links', async () => {
    const window = page();
    const clicked = [];
    window.URL.createObjectURL = () => 'blob:app://velmora/1';
    window.URL.revokeObjectURL = () => {};
    window.HTMLAnchorElement.prototype.click = function click() { clicked.push([this.download, this.href]); };
    answers.downloadText('text', 'answer.txt', 'text/plain', window);
    await answers.downloadPdf('text', 'answer.pdf', window);
    assert.deepEqual(clicked, [['answer.txt', 'blob:app://velmora/1'], ['answer.pdf', 'blob:app://velmora/1']]);
  });

  it('pass a drug name to the registered dialog', async () => {
    assert.throws(() => answers.registerDrugSummary({}), /callback reference/);
  });
});
