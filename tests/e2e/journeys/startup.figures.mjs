// Start-up of the real client to its first screen, for docs/performance.md (not a test: run it
// through run-e2e.sh by hand). Six starts each, the first one warms the caches and is not
// counted; the median of the other five: process start until the login form is in the page,
// and, with a stored session of the sample member, until the start page is.
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { it } from 'node:test';

import { devServer, seedKeyring, startClient } from '../client.mjs';

const SERVICE = 'org.velmora.Client';
const SCHEMA = 'org.velmora.Client.Secret';

async function timeToFirst(selector) {
  const started = performance.now();
  const session = await startClient();
  await session.waitFor(selector, () =>
    session.execute('return document.querySelector(arguments[0]) !== null', [selector]), 30000);
  const elapsed = performance.now() - started;
  await session.quit();
  return elapsed;
}

async function medianOfFive(selector) {
  await timeToFirst(selector);
  const times = [];
  for (let i = 0; i < 5; i += 1) times.push(await timeToFirst(selector));
  times.sort((a, b) => a - b);
  return Math.round(times[2]);
}

it('measures the start-up to the first screen', async () => {
  const login = await medianOfFive('[data-scope=login] form');
  const issued = await devServer.session('member', 3600);
  for (const [key, value] of [['access_token', issued.accessToken],
    ['refresh_token', issued.refreshToken], ['user_id', issued.userId]]) {
    await seedKeyring({ 'xdg:schema': SCHEMA, service: SERVICE, key }, value);
  }
  const start = await medianOfFive('[data-scope="chat"]');
  const report = `login page ${login} ms\nstart page (signed in) ${start} ms\n`;
  console.log(report);
  await writeFile(path.join(process.env.VELMORA_E2E_ARTIFACTS, 'startup.txt'), report);
});
