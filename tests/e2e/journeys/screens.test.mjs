// Every screen of the client, looked at as a member sees it: one client start, an English pass in
// which each screen is checked and photographed light and dark, then the language switched to
// Arabic in place and a second pass right to left (screenChecks.mjs says what each check is).
// Along the way: the popover menus and dialogs as desktop members expect them (Escape, a click
// outside, the focus given back), and a screen reader's live region that changes exactly twice
// while an answer streams in.
//
// To add a screen: reach it inside pass() (in an order that needs no restart) and call
// screens.check('<screen>', variants) once it is drawn.
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';

import { clickMenuLink, clientFolders, devServer, startClient, waitForElement, writePreferences } from '../client.mjs';
import { MEMBER_PASSWORD, signIn } from './memberSession.mjs';
import { screenChecks } from './screenChecks.mjs';
import { visitLibraryAndPages } from './screensLibraryAndPages.mjs';

const projectDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const texts = {
  en: JSON.parse(await readFile(path.join(projectDir, 'resources/texts/en.json'), 'utf8')),
  ar: JSON.parse(await readFile(path.join(projectDir, 'resources/texts/ar.json'), 'utf8')),
};
const names = JSON.parse(await readFile(path.join(projectDir, 'web/names.json'), 'utf8'));

const TEXT_AREA = '[data-scope="chat"] .chat-input__text';
const ANNOUNCER = `#${names.ElementIds.AnswerAnnouncer}`;
const CHAT_SEND = 'POST /api/v1/chat/send';
const THREAD_HISTORY = 'GET /api/v1/chat/threads';
const TRANSFORM = 'POST /api/v1/responses/{messageId:int}/transform';
// A 2 x 2 red PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==',
  'base64');

// An answer stream as the dev server writes it: a drug name and two sources.
function drugAnswer(messageId) {
  const text = 'Start with <drug name="metformin">metformin</drug> unless kidney function is low ' +
    '<citation title="Renal Dosing Handbook" resource="101" page="3" version="1101">Adjust the dose when creatinine clearance falls below 30 mL/min.</citation>. ' +
    'Review after three months <citation title="Paediatric Fever Guide" resource="102" page="2">Review them after three months.</citation>.';
  const lines = [{ Type: 1, MessageId: messageId }];
  for (let at = 0; at < text.length; at += 40) lines.push({ Type: 4, Text: text.slice(at, at + 40) });
  lines.push({ StreamEnd: true, ThreadId: 4242, MessageId: messageId });
  return lines.map((line) => `${JSON.stringify(line)}\n`).join('');
}

const STUDY_CARDS = '**Q1:** What comes first?\n**A1:** Lifestyle changes.\n\n' +
  '**Q2:** When is the next review?\n**A2:** Within *four* weeks.';

let session;
let screens;

const count = (selector) => session.execute('return document.querySelectorAll(arguments[0]).length', [selector]);
const gone = (selector) => session.waitFor(`${selector} to go`, async () => (await count(selector)) === 0, 15000);
const click = async (selector) => (await waitForElement(session, selector)).click();
// Clicks an element that the page may draw again meanwhile (the answer's text renders in steps).
const clickFresh = (selector) => session.waitFor(`a click on ${selector}`, async () => {
  try {
    await (await session.find(selector)).click();
    return true;
  } catch {
    return false;
  }
});
const focused = (selector) => session.execute('return document.activeElement?.matches(arguments[0]) ?? false', [selector]);
const pressEscape = async (selector) => (await session.find(selector)).sendKeys('\uE00C');
const shown = (selector) => session.execute(
  'const e = document.querySelector(arguments[0]); return !!e && e.getClientRects().length > 0', [selector]);

async function waitShown(selector, timeoutMs = 15000) {
  await session.waitFor(`${selector} shown`, () => shown(selector), timeoutMs);
}

// Counts the changes of the live region's text from now on.
const watchAnnouncer = () => session.execute(`
  const region = document.querySelector(arguments[0]);
  window.__announced = [];
  new MutationObserver(() => window.__announced.push(region.textContent))
    .observe(region, { childList: true, characterData: true, subtree: true });
  return region.getAttribute('aria-live');`, [ANNOUNCER]);

async function ask(question) {
  await (await waitForElement(session, TEXT_AREA)).sendKeys(`${question}\uE007`);
}

// The answer-mode tab of `key`, in the page's language.
async function clickTab(key, culture) {
  const label = texts[culture][key];
  await session.waitFor(`the ${label} tab`, () => session.execute(`
    const tab = [...document.querySelectorAll('.answer-modes [role=tab]')]
      .reverse().find((t) => t.textContent.trim() === arguments[0] && !t.disabled);
    if (!tab) return false;
    tab.click();
    return true;`, [label]));
}

// One pass over every screen, in `variants`, in the language the client speaks (`culture`).
async function pass(variants, culture) {
  await waitForElement(session, '[data-scope=login] form');
  await screens.check('login', variants);
  await signIn(session, 'member', 'not-the-password');
  await waitShown('.login-error');
  await screens.check('login-error', variants);
  await session.execute('for (const id of ["username", "password"]) document.getElementById(id).value = ""');
  await signIn(session, 'member', MEMBER_PASSWORD);

  // The start page, with the update banner the dev server announces.
  await waitShown('.chat-trending__topic', 30000);
  await session.waitFor('the welcome revealed', async () => (await count('[class*="chat-reveal--hidden"]')) === 0);
  // The banner shows until the member dismisses it (the first pass does).
  const banner = await session.waitFor('the update banner', () => shown('.update-banner'), 10000).catch(() => false);
  // The card of the document read last (signing out forgets it: the first pass only).
  if (culture === 'en') await waitShown('.nav-menu__recent-link');
  await screens.check('start', variants);
  if (banner) {
    await click('.update-banner__close');
    await gone('.update-banner');
  }

  // A narrow window: the menu folds behind the header bar's toggle, which opens it.
  const size = await session.command('GET', '/window/rect');
  await session.setWindowRect(640, size.height);
  await waitShown('.nav-menu__toggle');
  // Folded, unless a click on one of its links unfolded it earlier (the menu toggles on those).
  if (await shown('.sidebar .nav-menu')) await click('.nav-menu__toggle');
  await session.waitFor('the menu folded away', async () => !(await shown('.sidebar .nav-menu')));
  await screens.check('narrow', variants);
  await click('.nav-menu__toggle');
  await waitShown('.sidebar .nav-menu');
  await screens.check('narrow-menu', variants, { zoom: false });
  await click('.nav-menu__toggle');
  await session.waitFor('the menu folded again', async () => !(await shown('.sidebar .nav-menu')));
  await session.setWindowRect(size.width, size.height);
  await session.waitFor('the wide window', async () => !(await shown('.nav-menu__toggle')));

  // Dictation and attached images.
  await click('.chat-input__voice');
  await waitShown('.recording-overlay__done');
  assert.ok(await session.waitFor('the focus inside the overlay', () => focused('.recording-overlay *')));
  await screens.check('recording', variants);
  await pressEscape('.recording-overlay__cancel');
  await gone('.recording-overlay');
  assert.ok(await focused('.chat-input__voice'), 'the focus is back on the voice button');

  const file = path.join(clientFolders.work, 'Rash.png');
  await writeFile(file, PNG);
  await session.execute('document.querySelector("input[type=file]").style.display = "block"');
  await (await session.find('input[type=file]')).sendKeys(file);
  await session.execute('document.querySelector("input[type=file]").style.display = "none"');
  await waitShown('.chat-attachment__preview');
  await screens.check('image-badges', variants);
  await click('.chat-attachment__remove');
  await gone('.chat-attachment');

  // A streamed answer: checked while it streams in; a screen reader hears its start and end only.
  await devServer.stream({ paceMs: 600, stopAfterItems: -1 });
  assert.equal(await watchAnnouncer(), 'polite');
  await ask('What is the first-line treatment?');
  await session.waitFor('the answer streaming in', () => session.execute(
    `return document.querySelector('velmora-markdown[streaming="true"]')?.textContent.length > 40
       && document.querySelector('.progress-strip__chip') !== null`), 30000);
  await screens.check('answer-streaming', variants, { zoom: false });
  await devServer.stream({ paceMs: 30, stopAfterItems: -1 });
  await session.waitFor('the answer finished', async () =>
    (await count('velmora-markdown[streaming="true"]')) === 0 && (await count('.answer-sources__toggle')) === 1, 60000);
  const announced = await session.execute('return window.__announced');
  assert.deepEqual(announced, [texts[culture]['Chat.AnswerStarted'], texts[culture]['Chat.AnswerFinished']],
    'the live region changed at the start and at the end, and only then');

  // The finished answer: sources open, the follow-up suggestions, the action bar's menus.
  await click('.answer-sources__toggle');
  await waitShown('.answer-sources__list--open .chat-citation');
  await waitShown('[data-scope="chat-suggestions"] button, .chat-suggestions button');
  await screens.check('answer', variants);

  await click('.answer-actions__export');
  await waitShown('.answer-actions__export + .answer-actions__menu');
  assert.ok(await focused('.answer-actions__menu [role=menuitem]'), 'the first entry has the focus');
  await screens.check('answer-export-menu', variants, { zoom: false });
  await pressEscape('.answer-actions__menu:not([hidden]) [role=menuitem]');
  await session.waitFor('the menu closed by Escape', async () => !(await shown('.answer-actions__export + .answer-actions__menu')));
  assert.ok(await focused('.answer-actions__export'), 'Escape gives the focus back to the toggle');

  await click('.answer-actions__down');
  await waitShown('.answer-actions__down + .answer-actions__menu');
  await screens.check('answer-feedback-menu', variants, { zoom: false });
  await click('.chat-welcome, .answer__header, .chat-messages__list');
  await session.waitFor('the menu closed by a click outside', async () => !(await shown('.answer-actions__down + .answer-actions__menu')));

  // Study cards of the answer.
  await devServer.force(TRANSFORM, {
    status: 200, contentType: 'application/json', body: JSON.stringify({ mode: 'study', text: STUDY_CARDS, cached: false }),
  });
  await clickTab('Answers.ModeStudy', culture);
  await waitShown('.study-deck__stage .study-card');
  // The view draws without a compositor, which paints a turned-away face mirrored whatever
  // backface-visibility says: only the face turned to the member may be drawn.
  const faces = () => session.execute(`return Object.fromEntries([...document.querySelectorAll('.study-deck__stage .study-card__face')]
    .map((face) => [face.classList.contains('study-card__face--answer') ? 'answer' : 'question', getComputedStyle(face).visibility]))`);
  assert.deepEqual(await faces(), { question: 'visible', answer: 'hidden' });
  await screens.check('study-cards', variants);
  await clickTab('Answers.ModeFullAnswer', culture);
  await gone('.study-deck');

  // The drug summary of a name in an answer; Escape closes it and gives the focus back.
  await devServer.force(CHAT_SEND, { status: 200, contentType: 'application/x-ndjson', body: drugAnswer(9300) });
  await ask('Which medicine comes first?');
  const drug = 'velmora-markdown[streaming="false"] .md-drug';
  await session.waitFor('the drug link', async () => (await count(drug)) === 1, 30000);
  await clickFresh(drug);
  await waitShown('.drug-summary__title');
  await session.waitFor('the drug summary', async () => (await count('.drug-summary__loading')) === 0);
  await screens.check('drug-summary', variants);
  await pressEscape('.drug-summary__close');
  await session.waitFor('the drug summary closed', async () => !(await shown('.drug-summary__title')));
  assert.ok(await focused('velmora-markdown .md-drug'), 'the focus is back on the drug name');

  // The thread history: its spinner while the list loads, then a row menu open; then the chat
  // settings.
  await devServer.force(THREAD_HISTORY, { status: 0, delayMs: 4000 * variants.length });
  await click('.chat-header__history');
  await waitShown('.thread-history [data-scope="loading-spinner"]');
  await screens.check('spinner', variants, { zoom: false });
  await waitShown('.thread-history__row-title');
  await click('.thread-history__menu-toggle');
  await waitShown('.thread-history__menu-items');
  await screens.check('thread-history', variants);
  await pressEscape('.thread-history__menu-items:not([hidden]) [role=menuitem]');
  await session.waitFor('the row menu closed', async () => !(await shown('.thread-history__menu-items')));
  await pressEscape('.thread-history__menu-toggle');
  await session.waitFor('the history closed', async () => !(await shown('.thread-history__row-title')));
  assert.ok(await focused('.chat-header__history'), 'the focus is back on the history button');

  await click('.chat-input__settings');
  await waitShown('.chat-settings__form');
  await screens.check('chat-settings', variants);
  await click('.chat-settings__close');
  await session.waitFor('the settings closed', async () => !(await shown('.chat-settings__form')));

  // An answer that breaks off: the failure notice.
  await devServer.stream({ paceMs: 30, stopAfterItems: 4 });
  await ask('And in children?');
  await waitShown('.chat__notice', 30000);
  await screens.check('answer-failed', variants);
  await devServer.stream({ paceMs: 30, stopAfterItems: -1 });

  await visitLibraryAndPages(session, screens, variants, culture);
}

describe('the screens', () => {
  before(async () => {
    await devServer.reset();
    // The member read a document last: the menu shows its card.
    const { userId } = await devServer.session('member');
    await writePreferences({
      'Velmora.UiState': JSON.stringify({
        UserId: userId,
        OpenResourceId: 101,
        OpenResourceTitle: 'Renal Dosing Handbook',
        OpenResourceSearchPhrase: 'creatinine clearance',
        OpenResourcePageNumber: 3,
        HasUnreadAnnouncements: true,
      }),
    });
    session = await startClient();
    await session.setScriptTimeout(60000);
    screens = screenChecks(session);
  });
  after(async () => {
    await session?.quit().catch(() => {});
  });

  it('look right and pass the checks in light, dark and right to left', async () => {
    await pass(['light', 'dark'], 'en');

    // Arabic, chosen in the settings, in place; then signed out for the login page in Arabic.
    await clickMenuLink(session, 'settings');
    await (await waitForElement(session, 'select.language-selector__select option[value="ar"]')).click();
    await waitForElement(session, '.page[dir="rtl"]');
    await click('.settings-signout');
    await pass(['rtl'], 'ar');

    screens.assertClean();
  });
});
