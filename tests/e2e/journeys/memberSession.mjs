// The client's session in the test keyring: read, cleared, or stored as a sign-in would have;
// and the login form filled in and sent.
import { execFile } from 'node:child_process';

import { CLIENT_KEYRING, readKeyring, waitForElement } from '../client.mjs';

export { seedSession } from '../client.mjs';

export const KEYS = ['access_token', 'refresh_token', 'user_id'];

export async function keyring() {
  const entries = {};
  for (const key of KEYS) entries[key] = await readKeyring({ service: CLIENT_KEYRING.service, key });
  return entries;
}

export async function clearKeyring() {
  for (const key of KEYS) {
    await new Promise((resolve) =>
      execFile('secret-tool', ['clear', 'service', CLIENT_KEYRING.service, 'key', key], () => resolve()));
  }
}

// The sample member's password on the dev server.
export const MEMBER_PASSWORD = 'Velmora-dev-1';

export async function signIn(session, userName, password) {
  await (await waitForElement(session, '#username')).sendKeys(userName);
  await (await waitForElement(session, '#password')).sendKeys(password);
  await (await waitForElement(session, 'button[type=submit]')).click();
}
