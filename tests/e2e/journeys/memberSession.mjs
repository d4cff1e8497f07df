// The client's session in the test keyring: read, cleared, or stored as a sign-in would have.
import { execFile } from 'node:child_process';

import { devServer, readKeyring, seedKeyring } from '../client.mjs';

export const SERVICE = 'org.velmora.Client';
// The client's keychain schema: its look-ups match it.
export const SCHEMA = 'org.velmora.Client.Secret';
export const KEYS = ['access_token', 'refresh_token', 'user_id'];

export async function keyring() {
  const entries = {};
  for (const key of KEYS) entries[key] = await readKeyring({ service: SERVICE, key });
  return entries;
}

export async function clearKeyring() {
  for (const key of KEYS) {
    await new Promise((resolve) => execFile('secret-tool', ['clear', 'service', SERVICE, 'key', key], () => resolve()));
  }
}

// Stores a dev-server session of `userName` as a sign-in would have.
export async function seedSession(userName, accessTokenSeconds) {
  const issued = await devServer.session(userName, accessTokenSeconds);
  await seedKeyring({ 'xdg:schema': SCHEMA, service: SERVICE, key: 'access_token' }, issued.accessToken);
  await seedKeyring({ 'xdg:schema': SCHEMA, service: SERVICE, key: 'refresh_token' }, issued.refreshToken);
  await seedKeyring({ 'xdg:schema': SCHEMA, service: SERVICE, key: 'user_id' }, issued.userId);
  return issued;
}
