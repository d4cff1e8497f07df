// Updates and start at login in the real client: the update banner of the main layout when the dev
// server announces a newer version, and a start with the start-at-login marker, whose window hides
// about 500 ms after it appears (to the status icon the desktop's host shows) until a second launch
// shows it again.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { devServer, seedKeyring, startClient } from '../client.mjs';
import { startStatusIconHost, stopProcesses, waitForWindow, WINDOW_TITLE } from './desktopSession.mjs';

const run = promisify(execFile);
const SERVICE = 'org.velmora.Client';
const SCHEMA = 'org.velmora.Client.Secret';

let session;
let started = [];

async function seedSession(userName) {
  const issued = await devServer.session(userName);
  const stored = { access_token: issued.accessToken, refresh_token: issued.refreshToken, user_id: issued.userId };
  for (const [key, secret] of Object.entries(stored)) {
    await seedKeyring({ 'xdg:schema': SCHEMA, service: SERVICE, key }, secret);
  }
}

// The client started directly (a start at login is no WebDriver session); ended by its PID.
function launch(args) {
  const child = spawn(process.env.VELMORA_E2E_CLIENT, args, { stdio: 'ignore' });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  started.push(child);
  return { child, exited };
}

// Map and unmap events of the top-level windows, as xev reports them while it runs. A window that is
// shown for only a moment on a busy machine can slip between two polls of its state; its events
// cannot.
function watchTopLevelWindows() {
  const watcher = spawn('xev', ['-root', '-event', 'substructure'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const events = [];
  let pending = '';
  watcher.stdout.on('data', (chunk) => {
    pending += chunk;
    const lines = pending.split('\n');
    pending = lines.pop();
    for (const line of lines) {
      const match = /^(MapNotify|UnmapNotify) event/.exec(line);
      if (match) events.push({ kind: match[1], at: Date.now(), window: null });
      const window = /\bwindow (0x[0-9a-f]+)/.exec(line);
      if (window && events.length && events.at(-1).window === null && /^\s/.test(line)) {
        events.at(-1).window = Number.parseInt(window[1], 16);
      }
    }
  });
  started.push(watcher);
  return events;
}

// The X id of the client's main window, once it exists in any map state.
async function windowId(timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      const { stdout } = await run('xwininfo', ['-name', WINDOW_TITLE]);
      const id = /Window id: (0x[0-9a-f]+)/.exec(stdout);
      if (id) return Number.parseInt(id[1], 16);
    } catch {
      // not there yet
    }
    if (Date.now() > deadline) throw new Error('timed out waiting for the window to exist');
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

async function waitForEvent(events, kind, window, after, what, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const event = events.find((e) => e.kind === kind && e.window === window && e.at >= after);
    if (event) return event.at;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

beforeEach(async () => {
  await devServer.reset();
});

afterEach(async () => {
  await session?.quit().catch(() => {});
  session = undefined;
  await stopProcesses(started);
  started = [];
});

describe('the update banner', () => {
  it('shows after the page when the server announces a newer version', async () => {
    await seedSession('member');
    session = await startClient();
    await session.waitFor('the banner', () =>
      session.execute('return document.querySelector(".update-banner") !== null'), 30000);
    const order = await session.execute(`
      const page = document.querySelector('.page');
      const banner = document.querySelector('.update-banner');
      return Boolean(page.compareDocumentPosition(banner) & Node.DOCUMENT_POSITION_FOLLOWING)
        && !page.contains(banner);`);
    assert.ok(order, 'the banner follows the page container');
    const version = await session.execute('return document.querySelector(".update-banner__version").textContent');
    assert.match(version, /9\.9\.0/);
    const notes = await session.execute('return document.querySelector(".update-banner__notes").innerHTML');
    assert.ok(notes.includes('&lt;b&gt;'), 'release notes are text');
  });
});

describe('a start at login', () => {
  it('hides the window after it appeared, and a second launch shows it', async () => {
    // The window of an earlier client must be gone first: windows are found by their title.
    await waitForWindow(null, 'no window of an earlier client', 10000);
    started.push((await startStatusIconHost()).child);
    const events = watchTopLevelWindows();
    const startedAt = Date.now();
    const first = launch(['--started-at-login']);
    const window = await windowId();
    const shownAt = await waitForEvent(events, 'MapNotify', window, startedAt, 'the window to appear');
    const hiddenAt = await waitForEvent(events, 'UnmapNotify', window, shownAt, 'the window to hide');
    assert.ok(hiddenAt - startedAt >= 500, 'hidden no sooner than 500 ms after the start');
    console.log(`window seen ${shownAt - startedAt} ms after the start, hidden ${hiddenAt - shownAt} ms later`);

    const second = launch([]);
    assert.equal(await second.exited, 0, 'the second launch hands over and ends');
    await waitForWindow('IsViewable', 'the window to show again', 10000);
    assert.equal(first.child.exitCode, null, 'the first client still runs');
  });
});
