// The screens journey's second half (screens.test.mjs runs it at the end of each pass, signed in,
// on the chat): the image viewer of an attached picture, the resource library loading and loaded,
// the document viewer loading and then with its find bar and outline, settings, the agreement,
// announcements, the contribution hub and a form's dialog, the event page, the contest entry, and
// progress with a badge opened. The run turns gamification on (VELMORA_E2E_GAMIFICATION), which
// this desktop otherwise has off.
import assert from 'node:assert/strict';
import { readdir, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';

import { clickMenuLink, clientFolders, devServer, waitForElement } from '../client.mjs';

const RESOURCES = 'GET /api/v1/content/resources';
const DOCUMENT = 'GET /api/v1/content/document';
const UPLOAD = 'POST /api/v1/images/upload';
// The document the viewer opens: the sample with an outline and a phrase to find.
const DOCUMENT_ID = 101;
const OFFLINE_DOCUMENTS = path.join(clientFolders.cache, 'velmora', 'offline-documents', 'documents');
// A 2 x 2 red PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==',
  'base64');

export async function visitLibraryAndPages(session, screens, variants, culture) {
  const count = (selector) => session.execute('return document.querySelectorAll(arguments[0]).length', [selector]);
  const shown = (selector) => session.execute(
    'const e = document.querySelector(arguments[0]); return !!e && e.getClientRects().length > 0', [selector]);
  const waitShown = (selector, timeoutMs = 15000) =>
    session.waitFor(`${selector} shown`, () => shown(selector), timeoutMs);
  const gone = (selector) => session.waitFor(`${selector} to go`, async () => !(await shown(selector)), 15000);
  const click = async (selector) => (await waitForElement(session, selector)).click();
  const focused = (selector) => session.execute('return document.activeElement?.matches(arguments[0]) ?? false', [selector]);
  const pressEscape = async (selector) => (await session.find(selector)).sendKeys('\uE00C');
  const follow = (address) => session.execute(`
    const link = document.createElement('a');
    link.href = arguments[0];
    document.body.append(link);
    link.click();
    link.remove();`, [address]);
  const viewer = () => session.execute('return velmora.library.viewerState();');

  // A picture sent with a question opens over the window; Escape closes it. The upload answers
  // with a sample cover, which the dev server serves.
  const file = path.join(clientFolders.work, 'Photo.png');
  await writeFile(file, PNG);
  await devServer.force(UPLOAD, {
    status: 200, contentType: 'application/json',
    body: JSON.stringify({ success: true, imageUrl: `${devServer.address}covers/103.svg`, fileName: 'Photo.png' }),
  });
  await session.execute('document.querySelector("input[type=file]").style.display = "block"');
  await (await session.find('input[type=file]')).sendKeys(file);
  await session.execute('document.querySelector("input[type=file]").style.display = "none"');
  await waitShown('.chat-attachment__preview');
  await (await waitForElement(session, '[data-scope="chat"] .chat-input__text')).sendKeys('What does this show?\uE007');
  await session.waitFor('the picture in the transcript', () => session.execute(
    'const image = [...document.querySelectorAll(".user-bubble__image img")].pop(); return !!image && image.complete && image.naturalWidth > 0;'), 30000);
  await session.waitFor('the answer finished', async () => (await count('velmora-markdown[streaming="true"]')) === 0, 60000);
  await session.execute('[...document.querySelectorAll(".user-bubble__image img")].pop().click();');
  await waitShown('[data-scope="image-viewer"] .image-viewer__image');
  await screens.check('image-viewer', variants);
  await pressEscape('[data-scope="image-viewer"] .image-viewer__close');
  await gone('[data-scope="image-viewer"]');

  // The library while its list loads (the logo spinner), then its cards with their covers.
  await devServer.force(RESOURCES, { status: 0, delayMs: 4000 * variants.length });
  await clickMenuLink(session, 'resources');
  await waitShown('[data-scope="resource-grid"] [data-scope="logo-spinner"]');
  await screens.check('library-loading', variants, { zoom: false });
  await session.waitFor('the covers', async () => (await count('.resource-cover--loaded')) === 3, 30000);
  await screens.check('library', variants);

  // The viewer while the document arrives (the second pass finds it in the offline copy, which
  // is taken away first), then with a search's matches and the outline open.
  for (const name of await readdir(OFFLINE_DOCUMENTS).catch(() => [])) await rm(path.join(OFFLINE_DOCUMENTS, name));
  await devServer.force(DOCUMENT, { status: 0, chunkBytes: 256, chunkDelayMs: 150 * variants.length });
  await session.execute(`
    [...document.querySelectorAll('.resource-card')].find((card) => card.querySelector('img[src*="/covers/${DOCUMENT_ID}."]')).click();`);
  await session.waitFor('a progress under way', async () => /[1-9]\d*\s*%/.test(await session.execute(
    'return document.querySelector(".resource-viewer__loading-label")?.textContent ?? ""')));
  await screens.check('viewer-loading', variants, { zoom: false });
  await session.waitFor('the document', async () => (await viewer()).pageCount > 0 && (await count('.resource-viewer__loading')) === 0, 60000);
  await (await waitForElement(session, '.resource-viewer__search')).sendKeys('dose\uE007');
  await session.waitFor('the matches', async () => (await viewer()).search.total > 0);
  await click('.resource-viewer__outline');
  await session.waitFor('the outline', async () => (await viewer()).outlineShown && (await viewer()).outlineItems > 0);
  await screens.check('viewer', variants);
  await click('.resource-viewer__outline');

  // Settings, top and bottom, then the agreement from its terms link.
  await clickMenuLink(session, 'settings');
  await waitShown('[data-scope="settings"] .settings-email');
  await screens.check('settings', variants);
  await session.execute('document.querySelector("main").scrollTop = document.querySelector("main").scrollHeight;');
  await screens.check('settings-end', variants);
  await click('.settings-terms');
  await waitShown('[data-scope="agreement"] velmora-server-html h2');
  await screens.check('agreement', variants);

  await clickMenuLink(session, 'announcements');
  await waitShown('.announcement-card');
  await screens.check('announcements', variants);

  // The contribution hub, and a form's dialog showing what it misses; Escape closes it and gives
  // the focus back to its card.
  await clickMenuLink(session, 'contribute');
  await waitShown('.contribute-hub__card');
  await screens.check('contribute', variants);
  await click('.contribute-hub__card');
  await waitShown('dialog[open] .community-modal__submit');
  await click('dialog[open] .community-modal__submit');
  await waitShown('dialog[open] .community-modal__error');
  await screens.check('contribute-form', variants);
  await pressEscape('dialog[open] .community-modal__input');
  await session.waitFor('the dialog closed', async () => (await count('dialog[open]')) === 0);
  assert.ok(await focused('.contribute-hub__card'), 'the focus is back on the card');

  await clickMenuLink(session, 'annual-meeting');
  await waitShown('[data-scope="event-page"] .event-card__question');
  await screens.check('event', variants);
  await follow('annual-meeting/enter');
  await waitShown('.contest-entry__card');
  await screens.check('contest', variants);

  // Progress: the first visit earns a badge, which its dialog announces; a badge opens from the
  // keyboard as from the pointer.
  await clickMenuLink(session, 'progress');
  await waitShown('[data-scope="badge-showcase"] .badge-card');
  if (culture === 'en') {
    await waitShown('[data-scope="badge-dialog"] .badge-dialog__ok');
    await click('[data-scope="badge-dialog"] .badge-dialog__ok');
    await gone('[data-scope="badge-dialog"] .badge-dialog__ok');
  }
  await screens.check('progress', variants);
  await (await waitForElement(session, '.badge-card.earned')).sendKeys('\uE007');
  await waitShown('[data-scope="badge-dialog"] .badge-dialog__ok');
  await screens.check('badge', variants);
  await click('[data-scope="badge-dialog"] .badge-dialog__ok');
  await gone('[data-scope="badge-dialog"] .badge-dialog__ok');
}
