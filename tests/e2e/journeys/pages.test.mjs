// The member's pages in the real client: the agreement gate, the announcements, the resource
// library into the viewer, and the settings page (language, start at login, sign-out).
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { devServer, readClientFile, recordBrowserLaunches, startClient } from '../client.mjs';
import { clearKeyring, KEYS, keyring, seedSession } from './memberSession.mjs';

const AUTOSTART_ENTRY = 'autostart/org.velmora.Client.desktop';

let session;

async function waitForElement(selector, timeoutMs) {
  await session.waitFor(selector, () =>
    session.execute('return document.querySelector(arguments[0]) !== null', [selector]), timeoutMs);
  return session.find(selector);
}

const path = () => session.execute('return location.pathname + location.search');
const waitForPath = (expected) =>
  session.waitFor(`the address ${expected}`, async () => (await path()) === expected);
const requests = async (key) => (await devServer.requests())[key] ?? 0;

// Follows an in-app link, as a menu entry would.
async function goTo(route) {
  await session.execute(`
    const link = document.createElement('a');
    link.href = arguments[0];
    document.body.append(link);
    link.click();
    link.remove();`, [route]);
}

// Whether anything of the hostile sample markup ran or survived.
const hostileLeft = () => session.execute(`
  return Boolean(window.__agreementScriptRan || window.__announcementScriptRan ||
    document.querySelector('velmora-server-html :is(script, style, img, iframe, [onclick], [onerror], [style])'));`);

beforeEach(async () => {
  await devServer.reset();
  await clearKeyring();
});

afterEach(async () => {
  await session?.quit().catch(() => {});
  session = undefined;
});

describe('the agreement', () => {
  it('gates a new member until the text was read to its end and accepted', async () => {
    await seedSession('newmember');
    session = await startClient();
    await waitForElement('[data-scope="chat"], [data-scope="agreement"]');
    await goTo('settings');
    await waitForElement('[data-scope="agreement"] velmora-server-html h2');
    assert.equal(await path(), '/agreement');
    assert.equal(await hostileLeft(), false);
    assert.equal(await session.execute('return document.querySelector("#velmora-agreement-agree").disabled'), true);

    await session.execute(`
      const content = document.getElementById('velmora-agreement-content');
      content.scrollTop = content.scrollHeight;`);
    await session.waitFor('the agree box enabled', () =>
      session.execute('return !document.querySelector("#velmora-agreement-agree").disabled'));
    await (await session.find('#velmora-agreement-agree')).click();
    await session.waitFor('the accept button enabled', () =>
      session.execute('return !document.querySelector(".agreement-accept").disabled'));
    await (await session.find('.agreement-accept')).click();

    await waitForPath('/');
    await waitForElement('[data-scope="chat"]');
    assert.equal(await requests('POST /api/v1/agreement/accept/{agreementId:int}'), 1);
    assert.ok((await requests('POST /api/v1/auth/refresh')) >= 1, 'the token carries the acceptance');
  });
});

describe('the announcements', () => {
  it('shows the cards without the hostile markup, marks them read and opens a clicked link', async () => {
    const opened = await recordBrowserLaunches();
    // Signing in reads the member's unread flag from the session.
    session = await startClient();
    await (await waitForElement('#username')).sendKeys('member');
    await (await waitForElement('#password')).sendKeys('Velmora-dev-1');
    await (await waitForElement('button[type=submit]')).click();
    await waitForElement('[data-scope="chat"]');
    await goTo('announcements');
    await session.waitFor('two announcement cards', () =>
      session.execute('return document.querySelectorAll(".announcement-card velmora-server-html p").length >= 2'));
    assert.equal(await hostileLeft(), false);
    await session.waitFor('the mark-read request', async () =>
      (await requests('POST /api/v1/announcements/mark-all-read')) === 1);

    // A link a script clicks opens nothing; the one the member clicks opens in the browser and
    // the page stays.
    const link = '.announcement-card velmora-server-html a[href^="https:"]';
    await session.execute(`
      const made = document.createElement('a');
      made.href = 'https://velmora.example.org/by-script';
      document.querySelector(arguments[0]).after(made);
      made.click();
      made.remove();`, [link]);
    await (await waitForElement(link)).click();
    await session.waitFor('the browser opened', async () =>
      (await opened()).includes('https://velmora.example.org/news/offline'));
    assert.deepEqual(await opened(), ['https://velmora.example.org/news/offline']);
    assert.equal(await path(), '/announcements');
  });
});

describe('the resource library', () => {
  it('opens a clicked document in the viewer', async () => {
    await seedSession('member');
    session = await startClient();
    await waitForElement('[data-scope="chat"]');
    await goTo('resources');
    await waitForElement('.resource-card');
    await session.execute(`
      const card = [...document.querySelectorAll('.resource-card')]
        .find((element) => element.textContent.includes('Renal Dosing Handbook'));
      card.click();`);
    await waitForPath('/view-resource?id=101');
  });
});

describe('the settings', () => {
  it('changes the language, registers start at login and signs out for good', async () => {
    await seedSession('member');
    session = await startClient();
    await waitForElement('[data-scope="chat"]');
    await goTo('settings');
    await waitForElement('[data-scope="settings"] .settings-email');

    await session.execute(`
      const select = document.querySelector('[data-scope="settings"] .language-selector__select');
      select.value = 'es';
      select.dispatchEvent(new Event('change', { bubbles: true }));`);
    await session.waitForText('[data-scope="settings"] h1', 'Configuración');

    // The first start registers start at login; the box shows the entry, and each click turns
    // it over.
    const registered = async () => (await readClientFile(AUTOSTART_ENTRY)) !== null;
    const checked = () => session.execute('return document.querySelector("#velmora-start-at-login").checked');
    const toggleTo = async (wanted) => {
      await (await session.find('#velmora-start-at-login')).click();
      await session.waitFor(`start at login ${wanted}`, async () =>
        (await registered()) === wanted && (await checked()) === wanted);
    };
    await session.waitFor('the box showing the entry', async () => (await checked()) === (await registered()));
    if (await registered()) await toggleTo(false);
    await toggleTo(true);

    await (await session.find('.settings-signout')).click();
    await waitForElement('[data-scope=login] form');
    assert.equal(await requests('POST /api/v1/auth/revoke'), 1);
    const stored = await keyring();
    for (const key of KEYS) assert.equal(stored[key], null, `${key} is gone`);

    await session.quit();
    session = await startClient();
    await waitForElement('[data-scope=login] form');
  });
});
