// The answer components' page functions in a real DOM (jsdom).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { readFile } from 'node:fs/promises';
import { inflateRawSync } from 'node:zlib';

import { JSDOM } from 'jsdom';
import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs';

import * as answers from '../../app/answers/index.js';
import { exportParts, pdfDocument, wordDocument } from '../../app/answers/services.js';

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

// The export fonts the host serves, read from the Debian font packages it serves them from.
const FONT_FILES = {
  '/fonts/VelmoraSans.ttf': '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf',
  '/fonts/VelmoraCjk.ttf': '/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf',
};
function fontLoader() {
  const loaded = [];
  const load = async (address) => {
    loaded.push(address);
    return new Uint8Array(await readFile(FONT_FILES[address]));
  };
  return { load, loaded };
}

// The text lines of a PDF as pdf.js reads them (through each font's ToUnicode map), with the
// horizontal extent of each piece.
async function pdfLines(bytes) {
  const document = await getDocument({ data: new Uint8Array(bytes), disableFontFace: true, useSystemFonts: false }).promise;
  const lines = [];
  for (let number = 1; number <= document.numPages; number += 1) {
    const pageOf = await document.getPage(number);
    const pageWidth = pageOf.getViewport({ scale: 1 }).width;
    const byY = new Map();
    for (const item of (await pageOf.getTextContent()).items) {
      if (item.str === '') continue;
      const key = `${number}:${Math.round(item.transform[5])}`;
      if (!byY.has(key)) byY.set(key, { text: '', left: Infinity, right: 0, pageWidth });
      const line = byY.get(key);
      line.text += item.str;
      line.left = Math.min(line.left, item.transform[4]);
      line.right = Math.max(line.right, item.transform[4] + item.width);
    }
    lines.push(...[...byY.values()]);
  }
  await document.destroy();
  return lines;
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

  it('show modals, scroll the strip and print one answer', () => {
    const window = page('<div id="report" hidden></div><div class="strip"><span></span><span id="last"></span></div>'
      + '<velmora-markdown message-id="5"></velmora-markdown>');
    answers.showModal('#report', window);
    assert.equal(window.document.getElementById('report').hidden, false);
    assert.throws(() => answers.showModal('#missing', window), /No modal/);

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

  it('number the Word export by source, as the copy does (one table for both)', async () => {
    const table = JSON.parse(await readFile(new URL('../../../tests/ui/answers/citation-numbering.json', import.meta.url), 'utf8'));
    assert.ok(table.cases.length > 0);
    for (const c of table.cases) {
      // The paragraphs of the export are the numbered text cut at blank lines.
      const expected = c.numbered.split(/\n{2,}/).map((p) => p.trim()).filter((p) => p !== '');
      assert.deepEqual(exportParts(c.text, []).paragraphs, expected, c.name);
    }
    const sources = [{ title: 'Guide', page: 4, quote: 'one' }, { title: 'Atlas', page: null, quote: '' }];
    assert.deepEqual(exportParts(table.cases[0].text, sources).sources, ['1. Guide (p. 4) — “one”', '2. Atlas']);
  });

  it('build a PDF that holds the answer and its sources on as many pages as needed', async () => {
    const fonts = fontLoader();
    const content = `Take it with meals [1].\n\nSources\n1. Guide (p. 4) — “with food” café\n${'long line '.repeat(800)}`;
    const bytes = await pdfDocument(content, fonts.load);
    const pdf = Buffer.from(bytes).toString('latin1');
    assert.match(pdf, /^%PDF-/);
    assert.match(pdf, /\(Take it with meals \[1\]\.\)/);
    assert.ok((pdf.match(/\/Type \/Page\b/g) ?? []).length >= 2);
    assert.match(pdf, /%%EOF\s*$/);
    assert.deepEqual(fonts.loaded, [], 'Latin text and its dashes and quotes are written in a standard font');
    assert.doesNotMatch(pdf, /FontFile2/);
    assert.equal((await pdfLines(bytes))[2].text, '1. Guide (p. 4) — “with food” café');
  });

  it('build PDFs of Chinese, Japanese and Arabic answers in embedded fonts that hold the text', async () => {
    const cases = [
      {
        name: 'Chinese with Latin sources',
        content: '每日两次，每次 5 mg，随餐服用 [1]。\n\n来源\n[1] 指南 (p. 4) — "随餐服用"',
        fonts: ['/fonts/VelmoraSans.ttf', '/fonts/VelmoraCjk.ttf'],
        lines: ['每日两次，每次 5 mg，随餐服用 [1]。', '来源', '[1] 指南 (p. 4) — "随餐服用"'],
      },
      {
        name: 'Japanese',
        content: '食後に服用してください。',
        fonts: ['/fonts/VelmoraSans.ttf', '/fonts/VelmoraCjk.ttf'],
        lines: ['食後に服用してください。'],
      },
      {
        name: 'Arabic',
        content: 'تؤخذ الجرعة مرتين يوميا مع الطعام',
        fonts: ['/fonts/VelmoraSans.ttf'],
        lines: ['تؤخذ الجرعة مرتين يوميا مع الطعام'],
      },
    ];
    for (const c of cases) {
      const fonts = fontLoader();
      const bytes = await pdfDocument(c.content, fonts.load);
      const pdf = Buffer.from(bytes).toString('latin1');
      assert.match(pdf, /^%PDF-/, c.name);
      assert.deepEqual(fonts.loaded, c.fonts, c.name);
      assert.equal((pdf.match(/\/FontFile2/g) ?? []).length, c.fonts.length, c.name);
      assert.equal((pdf.match(/\/ToUnicode/g) ?? []).length, c.fonts.length, c.name);
      // Arabic is written in its joined forms; normalised they are the letters of the answer.
      const lines = (await pdfLines(bytes)).map((line) => line.text.normalize('NFKC'));
      assert.deepEqual(lines, c.lines.map((line) => line.normalize('NFKC')), c.name);
      assert.ok(bytes.length < 150_000, `${c.name}: the fonts are embedded as subsets (${bytes.length} bytes)`);
    }
  });

  it('wrap right-to-left lines to the right margin and CJK text without spaces inside the margins', async () => {
    const fonts = fontLoader();
    const content = `${'每日两次随餐服用'.repeat(40)}\n${'تؤخذ الجرعة '.repeat(30)}\nshort`;
    const lines = await pdfLines(await pdfDocument(content, fonts.load));
    const cjk = lines.filter((line) => /[\u4e00-\u9fff]/.test(line.text));
    const arabic = lines.filter((line) => /[\u0600-\u06ff\ufe70-\ufeff]/.test(line.text));
    assert.ok(cjk.length >= 4 && arabic.length >= 2, `${cjk.length} CJK and ${arabic.length} Arabic lines`);
    assert.equal(cjk.map((line) => line.text).join(''), '每日两次随餐服用'.repeat(40));
    for (const line of [...cjk, ...arabic]) {
      assert.ok(line.left >= 49.5 && line.right <= line.pageWidth - 49.5, JSON.stringify(line));
    }
    for (const line of arabic) assert.ok(Math.abs(line.right - (line.pageWidth - 50)) < 1, 'right-aligned');
    assert.ok(Math.abs(lines.at(-1).left - 50) < 1, 'a left-to-right line starts at the left margin');
  });

  it('keep Chinese and Arabic text in the text and Word exports', async () => {
    const text = '每日两次 <citation title="指南" page="4">随餐服用</citation>\n\nتؤخذ الجرعة مرتين';
    const xml = zipEntry(await wordDocument(text, [{ title: '指南', page: 4, quote: '随餐服用' }]), 'word/document.xml');
    assert.match(xml, /每日两次 随餐服用 \[1\]/);
    assert.match(xml, /تؤخذ الجرعة مرتين/);
    assert.match(xml, /1\. 指南 \(p\. 4\) — “随餐服用”/);

    const window = page();
    let offered = null;
    window.URL.createObjectURL = (blob) => { offered = blob; return 'blob:app://velmora/2'; };
    window.URL.revokeObjectURL = () => {};
    window.HTMLAnchorElement.prototype.click = () => {};
    answers.downloadText('每日两次 تؤخذ', 'answer.txt', 'text/plain;charset=utf-8', { ...window, Blob, document: window.document, URL: window.URL, setTimeout });
    assert.equal(await offered.text(), '每日两次 تؤخذ');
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
