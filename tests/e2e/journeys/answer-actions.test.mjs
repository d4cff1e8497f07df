// The actions and dialogs around answers in the real client: an answer exported as PDF into the
// downloads folder, its answer modes switched without asking twice, and the thread history opened
// from the chat header, searched after a pause in typing, with a thread picked from the results.
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { clientFolders, devServer, signedInJourney, startClient, waitForElement } from '../client.mjs';

const TEXT_AREA = '[data-scope="chat"] .chat-input__text';
const SEARCH = 'GET /api/v1/chat/threads/search';
const TRANSFORM = 'POST /api/v1/responses/{messageId:int}/transform';

const client = {};
signedInJourney({ beforeEach, afterEach }, client);

const texts = (selector) =>
  client.session.execute('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)', [selector]);
const click = async (selector) => (await waitForElement(client.session, selector)).click();

// Asks a question and waits until its answer is filed with its actions.
async function answered() {
  await devServer.stream({ paceMs: 0, stopAfterItems: -1 });
  client.session = await startClient();
  await (await waitForElement(client.session, TEXT_AREA)).sendKeys('How do I dose antibiotics?\uE007');
  await waitForElement(client.session, '.answer-actions__export');
}

describe('an answer', () => {
  it('is exported as a PDF into the downloads folder', async () => {
    await answered();
    await click('.answer-actions__export');
    await click('.answer-actions__export-pdf');
    const downloads = path.join(clientFolders.home, 'Downloads');
    let files = [];
    await client.session.waitFor('the PDF file', async () => {
      files = (await readdir(downloads).catch(() => [])).filter((name) => /^answer-export-.*\.pdf$/.test(name));
      return files.length === 1;
    });
    const pdf = await readFile(path.join(downloads, files[0]), 'latin1');
    assert.match(pdf, /^%PDF-/);
  });

  it('switches to key takeaways and back, and again without a second request', async () => {
    await answered();
    const tab = (n) => `.answer-modes__tab:nth-of-type(${n})`;
    await click(tab(2));
    await client.session.waitFor('the key takeaways', async () =>
      (await client.session.execute('return document.querySelector("velmora-markdown")?.text ?? ""')).includes('Key takeaways'));
    await click(tab(1));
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
