// The annual meeting in the real client: the event page from the menu, a sample question that
// lands in the chat, and the contest link followed while signed out, through the login, once.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { devServer, seedKeyring, startClient } from '../client.mjs';

const SERVICE = 'org.velmora.Client';
const SCHEMA = 'org.velmora.Client.Secret';
const ENTER = 'POST /api/v1/contests/{contestKey}/enter';
const QUESTION = 'What are the first-line treatments for community-acquired pneumonia?';

let session;

async function clearKeyring() {
  const { execFile } = await import('node:child_process');
  for (const key of ['access_token', 'refresh_token', 'user_id']) {
    await new Promise((resolve) => execFile('secret-tool', ['clear', 'service', SERVICE, 'key', key], () => resolve()));
  }
}

async function seedSession(userName) {
  const issued = await devServer.session(userName);
  const keys = { access_token: issued.accessToken, refresh_token: issued.refreshToken, user_id: issued.userId };
  for (const [key, secret] of Object.entries(keys)) {
    await seedKeyring({ 'xdg:schema': SCHEMA, service: SERVICE, key }, secret);
  }
}

async function waitForElement(selector) {
  await session.waitFor(selector, () =>
    session.execute('return document.querySelector(arguments[0]) !== null', [selector]));
  return session.find(selector);
}

const path = () => session.execute('return location.pathname');
const waitForPath = (expected) =>
  session.waitFor(`the address ${expected}`, async () => (await path()) === expected);

beforeEach(async () => {
  await devServer.reset();
  await clearKeyring();
});

afterEach(async () => {
  await session?.quit().catch(() => {});
  session = undefined;
});

describe('the event page', () => {
  it('opens from the menu and sends its sample question to the chat', async () => {
    await seedSession('member');
    session = await startClient();
    await waitForElement('[data-scope="chat"]');
    await (await waitForElement('.nav-menu a[href="annual-meeting"]')).click();
    await waitForElement('[data-scope="event-page"] .event-card__question');
    assert.equal(await path(), '/annual-meeting');

    await (await waitForElement('.event-card__question')).click();
    await waitForPath('/');
    await session.waitFor('the question in the chat', () =>
      session.execute(
        'const t = document.getElementById("velmora-chat-transcript"); return !!t && t.textContent.includes(arguments[0]);',
        [QUESTION]));
  });
});

describe('the contest link', () => {
  it('signed out, leads through the login to the entry view and enters once', async () => {
    session = await startClient();
    await waitForElement('[data-scope=login] form');
    await session.execute('history.pushState(null, "", "/annual-meeting/enter"); dispatchEvent(new PopStateEvent("popstate"));');
    await waitForPath('/login');

    await (await waitForElement('#username')).sendKeys('member');
    await (await waitForElement('#password')).sendKeys('Velmora-dev-1');
    await (await waitForElement('button[type=submit]')).click();
    await waitForElement('.contest-entry__card.contest-entry--eligible');
    assert.equal(await path(), '/annual-meeting/enter');
    assert.equal((await devServer.requests())[ENTER], 1);
  });
});
