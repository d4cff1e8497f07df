// Answers in the real client: a streamed answer with its citation chips and source list, a
// citation that opens the viewer route with its search phrase, and study mode's deck of cards.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { devServer, seedKeyring, startClient } from '../client.mjs';

const SERVICE = 'org.velmora.Client';
const SCHEMA = 'org.velmora.Client.Secret';
const CHAT_SEND = 'POST /api/v1/chat/send';
const TRANSFORM = 'POST /api/v1/responses/{messageId:int}/transform';

let session;

async function signedInClient() {
  const issued = await devServer.session('member', 3600);
  for (const [key, value] of [['access_token', issued.accessToken],
    ['refresh_token', issued.refreshToken], ['user_id', issued.userId]]) {
    await seedKeyring({ 'xdg:schema': SCHEMA, service: SERVICE, key }, value);
  }
  session = await startClient();
}

const count = (selector) =>
  session.execute('return document.querySelectorAll(arguments[0]).length', [selector]);

async function waitForCount(selector, expected, timeoutMs = 15000) {
  await session.waitFor(`${expected} of ${selector}`, async () => (await count(selector)) === expected, timeoutMs);
}

async function click(selector) {
  await session.waitFor(selector, async () => (await count(selector)) > 0);
  await (await session.find(selector)).click();
}

const textOf = (selector) =>
  session.execute('return document.querySelector(arguments[0])?.textContent ?? null', [selector]);

async function waitForText(selector, expected) {
  await session.waitFor(`"${expected}" in ${selector}`, async () => (await textOf(selector)) === expected);
}

// Clicks the answer-mode tab with that label once it is enabled (a tab is disabled while a
// transform loads, and the strip renders again when the mode changes).
async function clickTab(label) {
  await session.waitFor(`the ${label} tab`, async () => {
    const found = await session.execute(
      `const tab = [...document.querySelectorAll('.answer-modes [role=tab]')]
         .find((t) => t.textContent.trim() === arguments[0] && !t.disabled);
       tab?.setAttribute('data-e2e-tab', '');
       return tab !== undefined;`, [label]);
    if (!found) return false;
    try {
      await (await session.find('[data-e2e-tab]')).click();
      return true;
    } catch {
      return false;
    } finally {
      await session.execute('document.querySelector("[data-e2e-tab]")?.removeAttribute("data-e2e-tab")');
    }
  });
}

// Turns the shown card and grades it.
async function revealAndGrade(grade) {
  await click('.study-deck__stage .study-card__reveal');
  await session.waitFor('the answer face', async () =>
    (await count('.study-deck__stage .study-card--flipped')) === 1);
  await click(`.study-deck__stage .study-card__grade--${grade}`);
}

async function ask(question) {
  await session.waitFor('the chat input', async () => (await count('.chat-input__text')) === 1, 30000);
  await (await session.find('.chat-input__text')).sendKeys(question);
  await (await session.find('.chat-input__send')).click();
}

// An answer stream as the dev server writes it, with `text` as deltas of 24 characters.
function streamBody(text, messageId, threadId) {
  const lines = [{ Type: 1, MessageId: messageId }];
  for (let at = 0; at < text.length; at += 24) lines.push({ Type: 4, Text: text.slice(at, at + 24) });
  lines.push({ Type: 1, Text: JSON.stringify({ event: 'final_text', text }) });
  lines.push({ StreamEnd: true, ThreadId: threadId, MessageId: messageId });
  return lines.map((line) => `${JSON.stringify(line)}\n`).join('');
}

beforeEach(async () => {
  await devServer.reset();
});

afterEach(async () => {
  await session?.quit().catch(() => {});
  session = undefined;
});

describe('an answer with citations', () => {
  it('streams in, then shows its chips and sources', async () => {
    await signedInClient();
    await ask('What is the first-line treatment?');
    await session.waitFor('the answer in progress', async () =>
      (await count('velmora-markdown[streaming="true"]')) === 1);
    await waitForCount('velmora-markdown[streaming="false"]', 1);
    await session.waitFor('the source list', async () => (await count('.answer-sources__toggle')) === 1);
    assert.ok((await count('.answer-sources .chat-citation')) >= 2);
    // The element renders the finished text at its next frame.
    await session.waitFor('the rendered answer', async () => /reference library says/.test(
      await session.execute('return document.querySelector("velmora-markdown").textContent')));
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
    await signedInClient();
    await ask('Which medicine comes first?');
    await session.waitFor('the source list', async () => (await count('.answer-sources__toggle')) === 1);

    const toggle = await session.find('.answer-sources__toggle');
    assert.equal(await toggle.text(), 'Show sources (2)');
    await toggle.click();
    const titles = await session.execute(
      'return [...document.querySelectorAll(".answer-sources .chat-citation__title")].map((e) => e.textContent)');
    assert.deepEqual(titles, ['[1] Sample Guideline 2026', '[2] Sample Handbook']);
    const inline = await session.execute(
      'return [...document.querySelectorAll("velmora-markdown .md-citation__number")].map((e) => e.textContent)');
    assert.deepEqual(inline, ['1', '2', '1']);

    await (await session.findAll('.answer-sources .chat-citation'))[1].click();
    await session.waitFor('the viewer route', async () =>
      (await session.execute('return location.pathname')) === '/view-resource');
    const query = Object.fromEntries(new URLSearchParams(await session.execute('return location.search')));
    assert.equal(query.id, '2');
    assert.equal(query.page, '12');
    assert.equal(query.search, 'Add one first-line medicine and review after four weeks.');
    assert.equal(query.origin, 'citation');
    assert.equal(query.versionId, undefined);
  });
});

describe('study mode', () => {
  it('makes cards with one transform request, grades them, reviews, and comes back without asking again', async () => {
    const cards = '**Q1:** What comes first?\n**A1:** Lifestyle changes.\n\n' +
      '**Q2:** When is the next review?\n**A2:** Within *four* weeks.\n\n' +
      '**Q3:** What is added next?\n**A3:** One first-line medicine.';
    await devServer.force(TRANSFORM, {
      status: 200, contentType: 'application/json',
      body: JSON.stringify({ mode: 'study', text: cards, cached: false }),
    });
    await signedInClient();
    await ask('Teach me the first-line treatment.');
    await waitForCount('velmora-markdown[streaming="false"]', 1);

    await clickTab('Study');
    await waitForText('.study-deck__progress', 'Card 1 of 3');
    for (const grade of ['review', 'known', 'review']) await revealAndGrade(grade);
    await waitForText('.study-deck__summary-counts', 'Known: 1 · To review: 2');

    await click('.study-deck__review-again');
    await waitForText('.study-deck__progress', 'Card 1 of 2');
    assert.equal(await textOf('.study-deck__review-badge'), 'Review pass');
    await revealAndGrade('known');
    await waitForText('.study-deck__progress', 'Card 2 of 2');
    await revealAndGrade('known');
    await waitForText('.study-deck__summary-counts', 'Known: 3 · To review: 0');
    assert.equal(await count('.study-deck__review-again'), 0);

    await clickTab('Full answer');
    await waitForCount('.study-deck', 0);
    await session.waitFor('the full answer', async () =>
      /reference library says/.test(await textOf('.answer velmora-markdown')));
    await clickTab('Study');
    await waitForText('.study-deck__progress', 'Card 1 of 3');

    assert.equal((await devServer.requests())[TRANSFORM], 1);
    // Engagement reports are sent without waiting: the last ones may still be on their way.
    let events = [];
    await session.waitFor('the grade reports', async () => {
      events = (await devServer.engagement()).flatMap((body) => JSON.parse(body).events);
      return events.filter((event) => event.eventType === 'study_card_grade').length === 5;
    });
    const grades = events.filter((event) => event.eventType === 'study_card_grade');
    assert.deepEqual(grades.map((event) => JSON.parse(event.payloadJson)), [
      { Card: 0, ReviewPass: false }, { Card: 1, ReviewPass: false }, { Card: 2, ReviewPass: false },
      { Card: 0, ReviewPass: true }, { Card: 2, ReviewPass: true },
    ]);
    assert.equal(events.filter((event) => event.eventType === 'study_card_reveal').length, 5);
  });
});
