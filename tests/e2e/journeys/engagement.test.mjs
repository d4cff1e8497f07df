// The annual meeting in the real client: the event page from the menu, a sample question that
// lands in the chat, and the contest link followed while signed out, through the login, once.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { clickMenuLink, CLIENT_KEYRING, devServer, signedInJourney, startClient, waitForElement } from '../client.mjs';

const ENTER = 'POST /api/v1/contests/{contestKey}/enter';
const QUESTION = 'What are the first-line treatments for community-acquired pneumonia?';

const client = {};
signedInJourney({ beforeEach, afterEach }, client);

const path = () => client.session.execute('return location.pathname');
const waitForPath = (expected) =>
  client.session.waitFor(`the address ${expected}`, async () => (await path()) === expected);

async function signOutOfTheKeyring() {
  for (const key of ['access_token', 'refresh_token', 'user_id']) {
    await new Promise((resolve) =>
      execFile('secret-tool', ['clear', 'service', CLIENT_KEYRING.service, 'key', key], () => resolve()));
  }
}

describe('the event page', () => {
  it('opens from the menu and sends its sample question to the chat', async () => {
    client.session = await startClient();
    await clickMenuLink(client.session, 'annual-meeting');
    await waitForElement(client.session, '[data-scope="event-page"] .event-card__question');
    assert.equal(await path(), '/annual-meeting');

    await (await waitForElement(client.session, '.event-card__question')).click();
    await waitForPath('/');
    await client.session.waitFor('the question in the chat', () =>
      client.session.execute(
        'const t = document.getElementById("velmora-chat-transcript"); return !!t && t.textContent.includes(arguments[0]);',
        [QUESTION]));
  });
});

describe('the contest link', () => {
  it('signed out, leads through the login to the entry view and enters once', async () => {
    await signOutOfTheKeyring();
    client.session = await startClient();
    await waitForElement(client.session, '[data-scope=login] form');
    await client.session.execute(
      'history.pushState(null, "", "/annual-meeting/enter"); dispatchEvent(new PopStateEvent("popstate"));');
    await waitForPath('/login');

    await (await waitForElement(client.session, '#username')).sendKeys('member');
    await (await waitForElement(client.session, '#password')).sendKeys('Velmora-dev-1');
    await (await waitForElement(client.session, 'button[type=submit]')).click();
    await waitForElement(client.session, '.contest-entry__card.contest-entry--eligible');
    assert.equal(await path(), '/annual-meeting/enter');
    assert.equal((await devServer.requests())[ENTER], 1);
  });
});
