// The actions and dialogs around answers in the real client: an answer copied to the system
// clipboard, exported as PDF into the downloads folder (in Latin and in Chinese script), its
// answer modes switched without asking twice, and the thread history opened from the chat
// header, searched after a pause in typing, with a thread picked from the results.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { afterEach, beforeEach, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { getDocument } from 'pdfjs-dist/legacy/build/pdf.mjs';

import { clientFolders, devServer, signedInJourney, startClient, waitForElement } from '../client.mjs';

const SAMPLE_ANSWER = fileURLToPath(new URL('../../../tools/devserver/data/chat/answer.json', import.meta.url));

const TEXT_AREA = '[data-scope="chat"] .chat-input__text';
const SEARCH = 'GET /api/v1/chat/threads/search';
const TRANSFORM = 'POST /api/v1/responses/{messageId:int}/transform';

const client = {};
signedInJourney({ beforeEach, afterEach }, client);

const texts = (selector) =>
  client.session.execute('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)', [selector]);
const click = async (selector) => (await waitForElement(client.session, selector)).click();

// Asks a question and waits until its answer is filed with its actions. The dev server's answer
// starts with the question in bold.
async function answered(question = 'How do I dose antibiotics?') {
  await devServer.stream({ paceMs: 0, stopAfterItems: -1 });
  client.session = await startClient();
  const input = await waitForElement(client.session, TEXT_AREA);
  // Typed keys carry ASCII only: other text is put in as an input method commits it.
  await client.session.execute(
    'const area = document.querySelector(arguments[0]); area.value = arguments[1];'
      + ' area.dispatchEvent(new InputEvent("input", { bubbles: true }));',
    [TEXT_AREA, question]);
  await input.sendKeys('\uE007');
  await waitForElement(client.session, '.answer-actions__export');
}

// Exports the shown answer as PDF and returns the bytes of the new file in the downloads folder
// (the folder keeps the files of earlier tests).
async function exportedPdf() {
  const downloads = path.join(clientFolders.home, 'Downloads');
  const pdfs = async () => (await readdir(downloads).catch(() => [])).filter((name) => /^answer-export-.*\.pdf$/.test(name));
  const before = new Set(await pdfs());
  await click('.answer-actions__export');
  await click('.answer-actions__export-pdf');
  let files = [];
  await client.session.waitFor('the PDF file', async () => {
    files = (await pdfs()).filter((name) => !before.has(name));
    return files.length === 1;
  });
  // The file is complete once it reads as a whole PDF.
  let bytes = null;
  await client.session.waitFor('the whole PDF', async () => {
    bytes = await readFile(path.join(downloads, files[0]));
    return /%%EOF\s*$/.test(bytes.subarray(-64).toString('latin1'));
  });
  return bytes;
}

// The text of a PDF as pdf.js reads it (through the fonts' ToUnicode maps), one string per page.
async function pdfText(bytes) {
  const document = await getDocument({ data: new Uint8Array(bytes), disableFontFace: true, useSystemFonts: false }).promise;
  const pages = [];
  for (let number = 1; number <= document.numPages; number += 1) {
    const items = (await (await document.getPage(number)).getTextContent()).items;
    pages.push(items.map((item) => item.str).join(''));
  }
  await document.destroy();
  return pages.join('');
}

// The sample answer as the copy action prepares it: each citation becomes its passage and the
// number of its source, and the sources follow under their heading.
async function preparedSampleAnswer(question) {
  const { text } = JSON.parse(await readFile(SAMPLE_ANSWER, 'utf8'));
  const sources = [];
  const body = text.replace(/<citation title="([^"]*)" resource="(\d+)" page="(\d+)"[^>]*>([^<]*)<\/citation>/g,
    (_, title, resource, page, quote) => {
      sources.push(`[${sources.length + 1}] ${title} (p. ${page}) — "${quote}"`);
      return `${quote} [${sources.length}]`;
    });
  return `**${question}**\n\n${body}\n\nSources\n${sources.join('\n')}\n`;
}

const clipboard = async () =>
  (await promisify(execFile)('xclip', ['-o', '-selection', 'clipboard'], { env: process.env })).stdout;

describe('an answer', () => {
  it('is copied to the system clipboard as its prepared text', async () => {
    await answered();
    await click('.answer-actions__copy');
    const expected = await preparedSampleAnswer('How do I dose antibiotics?');
    let copied = null;
    await client.session.waitFor('the copied answer', async () => {
      copied = await clipboard().catch(() => null);
      return copied === expected;
    });
    assert.equal(copied, expected);
  });

  it('is exported as a PDF into the downloads folder', async () => {
    await answered();
    const pdf = (await exportedPdf()).toString('latin1');
    assert.match(pdf, /^%PDF-/);
    assert.doesNotMatch(pdf, /FontFile2/, 'Latin text needs no embedded font');
    assert.match(pdf, /\(\*\*How do I dose antibiotics\?\*\*\)/);
  });

  it('in Chinese is exported as a PDF that holds its characters', async () => {
    const question = '肾功能不全时如何调整抗生素剂量？';
    await answered(question);
    const bytes = await exportedPdf();
    const pdf = bytes.toString('latin1');
    assert.match(pdf, /^%PDF-/);
    assert.equal((pdf.match(/\/FontFile2/g) ?? []).length, 2, 'the text font and the CJK font');
    const text = (await pdfText(bytes)).normalize('NFKC');
    assert.ok(text.includes(`**${question.normalize('NFKC')}**`), text.slice(0, 200));
    assert.ok(text.includes('Renal Dosing Handbook'));
  });

  it('switches to key takeaways and back, and again without a second request', async () => {
    await answered();
    const tab = (n) => `.answer-modes__tab:nth-of-type(${n})`;
    const showsTakeaways = async () =>
      (await client.session.execute('return document.querySelector("velmora-markdown")?.textContent ?? ""')).includes('Key takeaways');
    // The tab strip sits under the answer, so each switch moves it: a tab is clicked only once the
    // previous switch has drawn its text, as a member would.
    await click(tab(2));
    await client.session.waitFor('the key takeaways', showsTakeaways);
    await click(tab(1));
    await client.session.waitFor('the full answer', async () => !(await showsTakeaways()));
    await click(tab(2));
    await client.session.waitFor('the selected tab', async () =>
      (await texts('.answer-modes__tab[aria-selected="true"]'))[0] === 'Key takeaways');
    assert.equal((await devServer.requests())[TRANSFORM], 1);
  });
});

describe('the thread history', () => {
  it('opens from the header, searches after a pause and opens the picked thread', async () => {
    client.session = await startClient();
    const dialogOpen = () =>
      client.session.execute('return document.getElementById("thread-history-modal")?.open === true');
    await click('.chat-header__history');
    await client.session.waitFor('the dialog', dialogOpen);
    await waitForElement(client.session, '.thread-history__row-title');
    assert.ok((await texts('.thread-history__row-title')).includes('Dosing in kidney disease'));

    await (await waitForElement(client.session, '.thread-history__search-input')).sendKeys('Dosing');
    await client.session.waitFor('one search', async () => ((await devServer.requests())[SEARCH] ?? 0) >= 1);
    await client.session.waitFor('the search results', async () =>
      JSON.stringify(await texts('.thread-history__row-title')) === JSON.stringify(['Dosing in kidney disease']));
    assert.equal((await devServer.requests())[SEARCH], 1);

    await click('.thread-history__open');
    await client.session.waitFor('the dialog to close', async () => !(await dialogOpen()));
    await client.session.waitFor('the thread', async () =>
      (await texts('.chat-message')).some((text) => text.includes('kidney')));
  });
});
