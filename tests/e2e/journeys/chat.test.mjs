// The chat conversation in the real client against the dev server: a streamed answer arriving
// piece by piece, a stream the server breaks off, a second question while an answer streams, a
// question asked after the session ended, and the thread history.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { devServer, readPreferences, signedInJourney, startClient, waitForElement } from '../client.mjs';
import { clearKeyring, MEMBER_PASSWORD, signIn } from './memberSession.mjs';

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
     return m ? m.text + (m.getAttribute('tail') ?? '') : null;`,
    [STREAMING],
  );

const isLocked = (session) =>
  session.execute('return document.querySelector(arguments[0]).readOnly', [TEXT_AREA]);

// Whether the answer that starts with `start` is streaming while the box is unlocked.
const unlockedWhileAnswerStreams = (session, start) =>
  session.execute(
    `const m = document.querySelector(arguments[0]);
     const streaming = m !== null && (m.text + (m.getAttribute('tail') ?? '')).startsWith(arguments[2]);
     return streaming && !document.querySelector(arguments[1]).readOnly;`,
    [STREAMING, TEXT_AREA, start],
  );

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
    // The state stored when the answer started belongs to the new conversation, not yet a thread.
    const stored = (await readPreferences())?.['Velmora.UiState'] ?? '';
    assert.match(stored, /"ThreadId":null/);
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
      'const m = document.querySelector(\'velmora-markdown[streaming="false"]\'); return m ? m.text : null;');
    assert.ok(partial && partial.length > 0, 'the partial answer stays');
    assert.equal(await streamingText(session), null);
  });
});

// --- Threads and the history dialog ---

const texts = (selector) =>
  client.session.execute('return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent)', [selector]);
const click = async (selector) => (await waitForElement(client.session, selector)).click();
const rowTitles = () => texts('.thread-history__row-title');
const historyRow = (threadId) => `.thread-history__row:has(.thread-history__open[data-thread-id="${threadId}"])`;
const dialogOpen = () =>
  client.session.execute('return document.getElementById("thread-history-modal")?.open === true');

async function openHistory() {
  await click('.chat-header__history');
  await client.session.waitFor('the history dialog', dialogOpen);
  await waitForElement(client.session, '.thread-history__row-title');
}

// Opens the thread through the history dialog and waits until its last message shows.
async function openThread(threadId, lastText) {
  await openHistory();
  await click(`.thread-history__open[data-thread-id="${threadId}"]`);
  await client.session.waitFor('the dialog to close', async () => !(await dialogOpen()));
  await client.session.waitFor(`thread ${threadId}`, async () =>
    (await texts('.chat-message')).some((text) => text.includes(lastText)));
}

describe('a second question while an answer streams', () => {
  const FIRST = 'Which antibiotic for an adult with a chest infection?';
  const SECOND = 'Suggest an antibiotic for these details';  // the sample workflow's message

  // The filed answers' texts, oldest first.
  const filedAnswers = () =>
    client.session.execute(`return [...document.querySelectorAll('velmora-markdown[streaming="false"]')]
      .map((m) => m.text);`);

  it('files the first answer as it stood, ignores its late items and completes the second', async () => {
    await devServer.stream({ paceMs: 100, stopAfterItems: -1 });
    client.session = await startClient();
    const session = client.session;
    await openThread(4, 'That depends on the patient.');
    const [workflowAnswer] = await filedAnswers();

    await (await waitForElement(session, TEXT_AREA)).sendKeys(`${FIRST}\uE007`);
    await session.waitFor('the first answer to stream', async () =>
      ((await streamingText(session)) ?? '').includes('Here is'));
    // The workflow form of the earlier answer sends while the box is locked.
    await click('form.md-workflow button[type="submit"]');
    // The first answer's request is aborted; the box stays locked all along. The answer and the
    // box are read in one script, so both come from the same state of the page.
    let unlockedWhileStreaming = false;
    await session.waitFor('the second answer to end', async () => {
      if (await unlockedWhileAnswerStreams(session, `**${SECOND}**`)) unlockedWhileStreaming = true;
      const answers = await filedAnswers();
      return answers.length === 3 && answers[2].startsWith(`**${SECOND}**`);
    }, 20000);
    assert.equal(unlockedWhileStreaming, false, 'the box stays locked while the second answer streams');

    const [kept, partial, second] = await filedAnswers();
    assert.equal(kept, workflowAnswer);
    const body = second.slice(`**${SECOND}**`.length);
    const whole = `**${FIRST}**${body}`;
    assert.ok(partial.startsWith(`**${FIRST}**`) && whole.startsWith(partial), 'the first answer keeps what arrived');
    assert.ok(partial.length < whole.length, 'the first answer stays partial');
    assert.match(body, /Renal Dosing Handbook/);
    // The first stream was aborted, so its extra message never came.
    assert.deepEqual(await texts('.refinement-chip__text'), ['Refine: make it shorter']);
    assert.equal(await streamingText(session), null);
    assert.equal(await isLocked(session), false);
    assert.equal((await devServer.requests())['POST /api/v1/chat/send'], 2);
  });
});

describe('"New chat" while an answer streams', () => {
  const SEND = '[data-scope="chat"] .chat-input__send';

  it('abandons the answer, and the box takes and sends the next question at once', async () => {
    // An answer of many slow items: it would stream for a minute.
    await devServer.stream({ paceMs: 2000, stopAfterItems: -1 });
    const session = await ask('Which antibiotic for an adult with a chest infection?');
    await session.waitFor('the answer to stream', async () => ((await streamingText(session)) ?? '') !== '', 20000);

    await click('.chat-header__new');
    await session.waitFor('the empty conversation', () =>
      session.execute('return document.querySelector("velmora-markdown") === null;'));
    await devServer.stream({ paceMs: 20, stopAfterItems: -1 });
    await (await waitForElement(session, TEXT_AREA)).sendKeys('Does the dose change with dialysis?');
    // The box and the send button, read in one script; the abandoned answer would hold them for
    // as long as it streams.
    await session.waitFor('the send button to take the question', () =>
      session.execute(
        `const box = document.querySelector(arguments[0]);
         const send = document.querySelector(arguments[1]);
         return box.value.length > 0 && !box.readOnly && send !== null && !send.disabled;`,
        [TEXT_AREA, SEND]), 10000);
    await click(SEND);
    await waitForElement(session, 'velmora-markdown[streaming="false"][message-id]', 20000);
    assert.equal((await devServer.requests())['POST /api/v1/chat/send'], 2);
    assert.equal(await isLocked(session), false);
  });
});

describe('a question asked after the session ended', () => {
  it('keeps the question through the sign-in and reopens its thread', async () => {
    const QUESTION = 'Does the dose change with dialysis?';
    client.session = await startClient();
    const session = client.session;
    await openThread(2, 'Start low and go slow.');

    await clearKeyring();
    await (await waitForElement(session, TEXT_AREA)).sendKeys(`${QUESTION}\uE007`);
    await waitForElement(session, '[data-scope=login] form');
    assert.equal(await session.execute('return location.pathname'), '/login');

    await signIn(session, 'member', MEMBER_PASSWORD);
    await session.waitFor('the kept question in the box', async () =>
      (await session.execute('return document.querySelector(arguments[0])?.value', [TEXT_AREA])) === QUESTION);
    await session.waitFor('the thread of the question', async () =>
      (await texts('.chat-message')).some((text) => text.includes('Start low and go slow.')));
    assert.ok(!(await texts('.user-bubble__text')).includes(QUESTION), 'the question waits in the box, unsent');
    assert.equal((await devServer.requests())['POST /api/v1/chat/send'] ?? 0, 0);
  });
});

describe('the thread history', () => {
  // `&?#/`, spaces and non-ASCII letters must reach the server as they were typed.
  const NEW_TITLE = 'Nieren & Leber? #2/3 Dosis für Ältere';
  const SEARCH = '& Leber? #2/3 Dosis für Ä';

  it('pages, renames, searches and deletes the open thread', async () => {
    client.session = await startClient();
    const session = client.session;
    await openThread(2, 'Start low and go slow.');

    await openHistory();
    for (const expected of [20, 40, 45]) {
      await session.waitFor(`${expected} threads`, async () => (await rowTitles()).length === expected);
      if (expected < 45) await click('.thread-history__load-more:not([disabled])');
    }
    assert.equal(new Set(await rowTitles()).size, 45, 'no thread twice');
    assert.equal(await session.execute('return document.querySelector(".thread-history__load-more")'), null);

    // The row's menu is closed until its toggle opens it; Escape closes it and gives the focus
    // back to the toggle; a click elsewhere closes it too.
    const menuState = (threadId) => session.execute(
      `const row = document.querySelector(arguments[0]);
       const toggle = row.querySelector('.thread-history__menu-toggle');
       const rename = row.querySelector('.thread-history__rename');
       return { shown: rename.getClientRects().length > 0, expanded: toggle.getAttribute('aria-expanded'),
                focus: document.activeElement === toggle ? 'toggle' : document.activeElement === rename ? 'rename' : 'other' };`,
      [historyRow(threadId)]);
    assert.deepEqual(await menuState(3), { shown: false, expanded: 'false', focus: 'other' });
    await click(`${historyRow(3)} .thread-history__menu-toggle`);
    await session.waitFor('the open row menu', async () => (await menuState(3)).shown);
    assert.deepEqual(await menuState(3), { shown: true, expanded: 'true', focus: 'rename' });
    await (await session.find(`${historyRow(3)} .thread-history__rename`)).sendKeys('\uE00C');
    await session.waitFor('the closed row menu', async () => !(await menuState(3)).shown);
    assert.deepEqual(await menuState(3), { shown: false, expanded: 'false', focus: 'toggle' });
    await click(`${historyRow(3)} .thread-history__menu-toggle`);
    await session.waitFor('the open row menu', async () => (await menuState(3)).shown);
    await click('.thread-history__title');
    await session.waitFor('the row menu closed by a click outside', async () => !(await menuState(3)).shown);
    await click(`${historyRow(3)} .thread-history__menu-toggle`);
    await click(`${historyRow(3)} .thread-history__rename`);
    const input = await waitForElement(session, '.thread-history__rename-input');
    await input.clear();
    await input.sendKeys(NEW_TITLE);
    await click('.thread-history__rename-save');
    await session.waitFor('the new title', async () =>
      (await texts(`${historyRow(3)} .thread-history__row-title`))[0] === NEW_TITLE);
    assert.equal((await rowTitles()).length, 45, 'the pages loaded stay loaded');

    await (await waitForElement(session, '.thread-history__search-input')).sendKeys(SEARCH);
    await session.waitFor('the search result', async () =>
      JSON.stringify(await rowTitles()) === JSON.stringify([NEW_TITLE]));
    await click('.thread-history__search-clear');
    await session.waitFor('the whole history again', async () => (await rowTitles()).length === 45);

    await click(`${historyRow(2)} .thread-history__menu-toggle`);
    await click(`${historyRow(2)} .thread-history__delete`);
    await session.waitFor('the deleted thread to go', async () =>
      (await session.execute(`return document.querySelector('${historyRow(2)}')`)) === null);
    await session.waitFor('a new conversation', async () =>
      (await texts('.chat-message')).length === 0 && (await texts('.chat-welcome')).length === 1);
    assert.equal((await rowTitles()).length, 44);
  });
});
