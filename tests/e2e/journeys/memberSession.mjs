// The client's session in the test keyring: read, cleared, or stored as a sign-in would have.
import { execFile } from 'node:child_process';

import { CLIENT_KEYRING, readKeyring } from '../client.mjs';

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
