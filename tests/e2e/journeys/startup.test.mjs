// Start-up of the real client: the first-paint stamps it writes behind VELMORA_FIRST_PAINT_STAMP
// (docs/performance.md), for the first screen of a member nobody signed in and of a signed-in one.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { clearFirstPaintStamps, devServer, readFirstPaintStamps, startClient, waitForElement } from '../client.mjs';
import { clearKeyring, seedSession } from './memberSession.mjs';

let session;

beforeEach(async () => {
  await devServer.reset();
  await clearKeyring();
  await clearFirstPaintStamps();
});

afterEach(async () => {
  await session?.quit().catch(() => {});
  session = undefined;
});

// The stamps once `event` is among them: each line an event and a number, each event once.
async function stampsUntil(event) {
  const stamps = await session.waitFor(`the ${event} stamp`, async () => {
    const lines = await readFirstPaintStamps();
    return lines.some(([name]) => name === event) && lines;
  });
  for (const line of stamps) {
    assert.equal(line.length, 2, `one event and one number: ${line.join(' ')}`);
    assert.match(line[1], /^\d+\.\d$/);
  }
  const names = stamps.map(([name]) => name);
  assert.equal(new Set(names).size, names.length, `each event once: ${names.join(', ')}`);
  return names;
}

describe('the first-paint stamps', () => {
  it('mark the start, the document and the login form of a member nobody signed in', async () => {
    session = await startClient();
    await waitForElement(session, 'form.login-form');
    const names = await stampsUntil('login-form');
    assert.deepEqual(names.filter((name) => name !== 'login-form'), ['main', 'first-paint']);
    // The page's own scripts cannot reach the stamp's handler.
    assert.equal(await session.execute('return typeof window.webkit.messageHandlers.firstPaintStamp'),
      'undefined');
  });

  it('mark the start page\'s input box of a signed-in member', async () => {
    await seedSession('member');
    session = await startClient();
    await waitForElement(session, '#velmora-chat-input-text');
    const names = await stampsUntil('start-input');
    assert.deepEqual(names.slice(0, 2), ['main', 'first-paint']);
  });
});
