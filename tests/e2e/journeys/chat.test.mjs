// The chat conversation in the real client against the dev server: a streamed answer arriving
// piece by piece, and a stream the server breaks off.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { devServer, signedInJourney, startClient, waitForElement } from '../client.mjs';

const TEXT_AREA = '[data-scope="chat"] .chat-input__text';
const STREAMING = 'velmora-markdown[streaming="true"]';

const client = {};
signedInJourney({ beforeEach, afterEach }, client);

async function ask(question) {
  client.session = await startClient();
  const box = await waitForElement(client.session, TEXT_AREA);
  await box.sendKeys(`${question}\uE007`);  // Enter sends
  return client.session;
}

// The streaming answer's text as the page shows it, or null when none streams.
const streamingText = (session) =>
  session.execute(
    `const m = document.querySelector(arguments[0]);
     return m ? (m.getAttribute('text') ?? '') + (m.getAttribute('tail') ?? '') : null;`,
    [STREAMING],
  );

const isLocked = (session) =>
  session.execute('return document.querySelector(arguments[0]).readOnly', [TEXT_AREA]);

describe('asking in a new conversation', () => {
  it('shows the answer growing, then files it with its id and progress, and unlocks the box', async () => {
    await devServer.stream({ paceMs: 120, stopAfterItems: -1 });
    const session = await ask('How do I dose antibiotics in kidney disease?');

    const seen = new Set();
    await session.waitFor('the streamed answer to end', async () => {
      const text = await streamingText(session);
      if (text) seen.add(text);
      return text === null && seen.size > 0;
    }, 20000);
    assert.ok(seen.size >= 2, `the answer grew in steps (${seen.size} seen)`);
    assert.equal(await isLocked(session), false);

    const answer = await waitForElement(session, 'velmora-markdown[streaming="false"][message-id]');
    assert.match(await answer.property('outerHTML'), /Renal Dosing Handbook|kidney/);
    const chips = await session.findAll('[data-scope="chat-message-list"] .progress-strip__chip');
    assert.equal(chips.length, 2);
    assert.equal((await devServer.requests())['POST /api/v1/chat/send'], 1);
  });
});

describe('a stream the server breaks off', () => {
  it('keeps the partial answer with a notice and unlocks the box', async () => {
    await devServer.stream({ paceMs: 20, stopAfterItems: 8 });
    const session = await ask('What is first-line treatment?');

    const notice = await session.waitFor('the interruption notice', () =>
      session.execute('const n = document.querySelector(".chat__notice"); return n ? n.textContent : null;'), 20000);
    assert.ok(notice.length > 0);
    assert.equal(await isLocked(session), false);
    const partial = await session.execute(
      'const m = document.querySelector(\'velmora-markdown[streaming="false"]\'); return m ? m.getAttribute("text") : null;');
    assert.ok(partial && partial.length > 0, 'the partial answer stays');
    assert.equal(await streamingText(session), null);
  });
});
