// Answers in the real client: a streamed answer with its citation chips and source list, and a
// citation that opens the viewer route with its search phrase.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { recordBrowserLaunches } from '../client.mjs';
import { answerJourney, devServer } from './answerSteps.mjs';

const CHAT_SEND = 'POST /api/v1/chat/send';
const { session, count, waitForCount, ask } = answerJourney({ beforeEach, afterEach });

// An answer stream as the dev server writes it, with `text` as deltas of 24 characters.
function streamBody(text, messageId, threadId) {
  const lines = [{ Type: 1, MessageId: messageId }];
  for (let at = 0; at < text.length; at += 24) lines.push({ Type: 4, Text: text.slice(at, at + 24) });
  lines.push({ Type: 1, Text: JSON.stringify({ event: 'final_text', text }) });
  lines.push({ StreamEnd: true, ThreadId: threadId, MessageId: messageId });
  return lines.map((line) => `${JSON.stringify(line)}\n`).join('');
}

describe('an answer with citations', () => {
  it('streams in, then shows its chips and sources', async () => {
    await ask('What is the first-line treatment?');
    await session().waitFor('the answer in progress', async () =>
      (await count('velmora-markdown[streaming="true"]')) === 1);
    await waitForCount('velmora-markdown[streaming="false"]', 1);
    await session().waitFor('the source list', async () => (await count('.answer-sources__toggle')) === 1);
    assert.ok((await count('.answer-sources .chat-citation')) >= 2);
    // The element renders the finished text at its next frame.
    await session().waitFor('the rendered answer', async () => /reference library says/.test(
      await session().execute('return document.querySelector("velmora-markdown").textContent')));
    assert.ok((await count('velmora-markdown .md-citation__number')) >= 2);
  });

  it('numbers one chip per source and opens the second at its page with the phrase', async () => {
    const text = 'Start with lifestyle changes ' +
      '<citation title="Sample Guideline 2026" resource="1" page="3" version="11">Lifestyle changes come first for every patient.</citation>. ' +
      'Then add a medicine <SOURCE title="Sample Handbook" resource="2" page="12">“Add one first-line medicine and review after four weeks.”</SOURCE>. ' +
      'Recheck <citation title="Sample Guideline 2026" resource="1" page="3" version="11">Review them after three months.</citation>.';
    await devServer.force(CHAT_SEND, {
      status: 200, contentType: 'application/x-ndjson', body: streamBody(text, 9100, 4242),
    });
    await ask('Which medicine comes first?');
    await session().waitFor('the source list', async () => (await count('.answer-sources__toggle')) === 1);

    const toggle = await session().find('.answer-sources__toggle');
    assert.equal(await toggle.text(), 'Show sources (2)');
    await toggle.click();
    await session().waitFor('the open source list', () => session().execute(
      'return document.querySelector(".answer-sources__list--open .chat-citation") !== null'));
    const titles = await session().execute(
      'return [...document.querySelectorAll(".answer-sources .chat-citation__title")].map((e) => e.textContent)');
    assert.deepEqual(titles, ['[1] Sample Guideline 2026', '[2] Sample Handbook']);
    // The element renders the finished text at its next frame.
    const inline = () => session().execute(
      'return [...document.querySelectorAll("velmora-markdown .md-citation__number")].map((e) => e.textContent).join()');
    await session().waitFor('the numbered inline citations', async () => (await inline()) === '1,2,1');

    await (await session().findAll('.answer-sources .chat-citation'))[1].click();
    await session().waitFor('the viewer route', async () =>
      (await session().execute('return location.pathname')) === '/view-resource');
    const query = Object.fromEntries(new URLSearchParams(await session().execute('return location.search')));
    assert.equal(query.id, '2');
    assert.equal(query.page, '12');
    assert.equal(query.search, 'Add one first-line medicine and review after four weeks.');
    assert.equal(query.origin, 'citation');
    assert.equal(query.versionId, undefined);
  });
});

describe('a link in an answer', () => {
  it('opens in the browser when the member clicks it, and not when a script does', async () => {
    const opened = await recordBrowserLaunches();
    const text = 'See [the guideline](https://velmora.example.org/guide) and [the summary](https://velmora.example.org/summary).';
    await devServer.force(CHAT_SEND, {
      status: 200, contentType: 'application/x-ndjson', body: streamBody(text, 9200, 4343),
    });
    await ask('Where is the guideline?');
    await waitForCount('velmora-markdown[streaming="false"] a[href]', 2);
    await session().execute('document.querySelector(\'velmora-markdown a[href$="/summary"]\').click()');
    await (await session().find('velmora-markdown a[href$="/guide"]')).click();
    await session().waitFor('the browser opened', async () =>
      (await opened()).includes('https://velmora.example.org/guide'));
    assert.deepEqual(await opened(), ['https://velmora.example.org/guide']);
    assert.equal(await session().execute('return location.protocol'), 'app:');
  });
});
