// The shell in the real client: the navigation menu of a signed-in member (in-app links, the card
// of the document read last, no install section on the desktop) and the language selector
// switching to the ninth language, right to left.
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { clickMenuLink, devServer, seedKeyring, startClient, writePreferences } from '../client.mjs';

const SERVICE = 'org.velmora.Client';
const SCHEMA = 'org.velmora.Client.Secret';
const UPDATE_SETTINGS = 'POST /api/v1/chat/settings/update';

let session;

async function seedSession(userName) {
  const issued = await devServer.session(userName);
  const stored = { access_token: issued.accessToken, refresh_token: issued.refreshToken, user_id: issued.userId };
  for (const [key, secret] of Object.entries(stored)) {
    await seedKeyring({ 'xdg:schema': SCHEMA, service: SERVICE, key }, secret);
  }
  return issued;
}

async function waitForElement(selector, timeoutMs) {
  await session.waitFor(selector, () =>
    session.execute('return document.querySelector(arguments[0]) !== null', [selector]), timeoutMs);
  return session.find(selector);
}

const text = (selector) =>
  session.execute('return document.querySelector(arguments[0])?.textContent ?? null', [selector]);
const location = () => session.execute('return location.pathname + location.search');
// A mark on the document: it survives in-app navigation and is lost by a reload.
const markDocument = () => session.execute('window.__journeyMark = true; return true');
const documentMarked = () => session.execute('return window.__journeyMark === true');

beforeEach(async () => {
  await devServer.reset();
});

afterEach(async () => {
  await session?.quit().catch(() => {});
  session = undefined;
});

describe('the navigation menu', () => {
  it('shows a signed-in member the links and the document read last, inside the app', async () => {
    const issued = await seedSession('member');
    await writePreferences({
      'Velmora.UiState': JSON.stringify({
        UserId: issued.userId,
        OpenResourceId: 7,
        OpenResourceTitle: 'Heart failure guideline',
        OpenResourceSearchPhrase: 'ejection fraction/HF',
        OpenResourcePageNumber: 12,
        HasUnreadAnnouncements: false,
      }),
    });
    session = await startClient();
    await waitForElement('.page > .sidebar [data-scope=nav-menu] nav', 30000);
    for (const href of ['resources', 'contribute', 'settings', 'announcements']) {
      assert.ok(await session.execute('return document.querySelector(arguments[0]) !== null',
        [`.sidebar nav a[href="${href}"]`]), `the ${href} link`);
    }
    assert.equal(await session.execute('return document.querySelector(".nav-menu__install")'), null,
      'no install section on the desktop');
    assert.equal(await text('.nav-menu__recent-title'), 'Heart failure guideline' + (await text('.nav-menu__recent-page')));

    await markDocument();
    await clickMenuLink(session, 'settings');
    await waitForElement('[data-scope="settings"]');
    assert.equal(await location(), '/settings');
    assert.ok(await session.execute('return document.querySelector(".sidebar nav a[href=settings]").classList.contains("active")'));

    const recent = 'view-resource?id=7&page=12&search=ejection+fraction%2fHF';
    await (await waitForElement(`.nav-menu__recent-link[href="${recent}"]`)).click();
    await session.waitFor('the viewer route', async () => (await location()) === `/${recent}`);
    assert.ok(await documentMarked(), 'the links navigate inside the loaded page');

    await (await waitForElement('.nav-menu__recent-clear')).click();
    await session.waitFor('the card removed', async () =>
      (await session.execute('return document.querySelector(".nav-menu__recent-link")')) === null);
    await session.waitFor('the start page', async () => (await location()) === '/');
  });
});

describe('the language selector', () => {
  it('records the ninth language, then turns the page right to left in Arabic', async () => {
    const issued = await seedSession('member');
    session = await startClient();
    await waitForElement('[data-scope="chat"]', 30000);
    await clickMenuLink(session, 'settings');
    await waitForElement('[data-scope="settings"]');
    await (await waitForElement('select.language-selector__select option[value="ar"]')).click();

    await waitForElement('.page[dir="rtl"]');
    await waitForElement('.rtl-support');
    await session.waitFor('the menu in Arabic', async () =>
      (await text('.sidebar nav a[href="settings"] .nav-link__label')) === 'الإعدادات');
    assert.equal(await session.execute('return document.querySelector("select.language-selector__select").value'), 'ar');

    assert.ok(((await devServer.requests())[UPDATE_SETTINGS] ?? 0) >= 1, 'the preference was posted');
    const settings = await fetch(new URL('api/v1/chat/settings', devServer.address), {
      headers: { Authorization: `Bearer ${issued.accessToken}` },
    }).then((response) => response.json());
    assert.equal(settings.preferredLanguage, 'ar');

    const png = await session.screenshot();
    await writeFile(path.join(process.env.VELMORA_E2E_ARTIFACTS, 'shell-arabic-right-to-left.png'), png, 'base64');
  });
});
