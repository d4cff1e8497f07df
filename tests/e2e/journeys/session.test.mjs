// The member's session in the real client: first start, sign-in with a sample account, restart,
// token renewal at start, the agreement guard and a refused or failing renewal.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { clickMenuLink, devServer, startClient } from '../client.mjs';
import { clearKeyring, KEYS, keyring, MEMBER_PASSWORD, seedSession, signIn as signInAs } from './memberSession.mjs';

const REFRESH = 'POST /api/v1/auth/refresh';

let session;

// The element once the page shows it.
async function waitForElement(selector) {
  await session.waitFor(selector, () =>
    session.execute('return document.querySelector(arguments[0]) !== null', [selector]));
  return session.find(selector);
}

const path = () => session.execute('return location.pathname');
const waitForPath = (expected) =>
  session.waitFor(`the address ${expected}`, async () => (await path()) === expected);

const signIn = (userName, password) => signInAs(session, userName, password);

async function refreshCount() {
  return (await devServer.requests())[REFRESH] ?? 0;
}

beforeEach(async () => {
  await devServer.reset();
  await clearKeyring();
});

afterEach(async () => {
  await session?.quit().catch(() => {});
  session = undefined;
});

describe('a first start', () => {
  it('shows the login form, signs the sample member in and keeps the session', async () => {
    session = await startClient();
    await waitForElement('[data-scope=login] form');
    assert.equal(await path(), '/login');

    await signIn('member', MEMBER_PASSWORD);
    await waitForPath('/');
    await waitForElement('.page .sidebar');
    const stored = await keyring();
    for (const key of KEYS) assert.ok(stored[key], `${key} is in the keyring`);

    await session.quit();
    session = await startClient();
    await waitForElement('[data-scope="chat"]');
    assert.equal(await session.execute('return document.querySelector("#username")'), null);
  });

  it('shows the server refusal as text and keeps the form', async () => {
    session = await startClient();
    await waitForElement('[data-scope=login] form');
    await signIn('member', 'not-the-password');
    const error = await waitForElement('.login-error');
    assert.ok((await error.text()).length > 0);
    assert.equal(await path(), '/login');
  });
});

describe('a stored session', () => {
  it('renews an expired access token once although several parts need a token', async () => {
    await seedSession('member', -60);
    session = await startClient();
    await waitForElement('[data-scope="chat"]');
    assert.equal(await refreshCount(), 1);
  });

  it('sends a member without the accepted agreement to the agreement route', async () => {
    await seedSession('newmember');
    session = await startClient();
    await waitForElement('[data-scope="chat"], [data-scope="agreement"]');
    for (const link of ['settings', 'resources']) {
      await clickMenuLink(session, link);
      await waitForElement('[data-scope="agreement"]');
      assert.equal(await path(), '/agreement');
    }
  });

  it('forgets the session when the renewal is refused', async () => {
    await seedSession('member', -60);
    await devServer.force(REFRESH, { status: 401, body: '"Expired"', contentType: 'application/json' });
    session = await startClient();
    await waitForElement('[data-scope=login] form');
    const stored = await keyring();
    for (const key of KEYS) assert.equal(stored[key], null, `${key} is gone`);
  });

  it('keeps the session when the renewal fails on the server', async () => {
    const issued = await seedSession('member', -60);
    await devServer.force(REFRESH, { status: 500, body: 'down', times: 10 });
    session = await startClient();
    await session.waitFor('the refresh attempt', async () => (await refreshCount()) >= 1);
    const stored = await keyring();
    assert.equal(stored.refresh_token, issued.refreshToken);
  });
});

describe('the account website', () => {
  it('opens password recovery in a native page that returns to the login page at the end', async () => {
    const { readFile } = await import('node:fs/promises');
    const served = async () =>
      (await readFile(`${process.env.VELMORA_E2E_WORK}/devserver.log`, 'utf8')).split('\n');
    session = await startClient();
    await (await waitForElement('#forgot-password')).click();
    await session.waitFor('the end of the flow', async () => {
      const lines = await served();
      return lines.some((line) => line.startsWith('GET /account/forgot-password'))
        && lines.some((line) => line.startsWith('GET /account/done'));
    }, 20000);
    await waitForElement('[data-scope=login] form');
    await session.waitFor('the app page shown again',
      async () => (await session.execute('return document.visibilityState')) === 'visible');
    assert.equal(await path(), '/login');
  });
});
