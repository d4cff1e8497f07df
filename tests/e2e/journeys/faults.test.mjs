// Faults around the real client: the server down at start and coming back, errors on the routes
// the screens read, a chat stream that stops, crawls or sends a bad line, no keyring daemon, a
// full disk and a kill while the preferences are written. In every case the client keeps
// working, says what went wrong where the member must know, keeps what it had stored (checked
// after a restart) and never shows a token or a password.
//
// Faults the client cannot be given through WebDriver are set up by a small launcher script
// that the session starts instead of the client: it changes the client's environment (server
// address, session bus), limits the size of the files it may write (`ulimit -f`, with SIGXFSZ
// ignored so that a write fails with EFBIG as on a full disk).
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { chmod, writeFile } from 'node:fs/promises';
import net from 'node:net';
import path from 'node:path';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { clientFolders, devServer, readKeyring, readPreferences, seedKeyring, startClient, writePreferences } from '../client.mjs';

const SERVICE = 'org.velmora.Client';
const SCHEMA = 'org.velmora.Client.Secret';
const KEYS = ['access_token', 'refresh_token', 'user_id'];
const PASSWORD = 'Velmora-dev-1';
const SEND = 'POST /api/v1/chat/send';

let session;
let issued;
const cleanups = [];

// ---- the scene ------------------------------------------------------------------------------

async function control(route, body) {
  const response = await fetch(new URL(route, devServer.address), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${route}: ${response.status}`);
}

const streamPace = (paceMs, stopAfterItems = -1) => control('/test-control/stream', { paceMs, stopAfterItems });

async function clearKeyring() {
  for (const key of KEYS) {
    await new Promise((resolve) => execFile('secret-tool', ['clear', 'service', SERVICE, 'key', key], () => resolve()));
  }
}

async function keyring() {
  const entries = {};
  for (const key of KEYS) entries[key] = await readKeyring({ service: SERVICE, key });
  return entries;
}

// Stores a dev-server session of the sample member as a sign-in would have.
async function seedSession() {
  issued = await devServer.session('member');
  await seedKeyring({ 'xdg:schema': SCHEMA, service: SERVICE, key: 'access_token' }, issued.accessToken);
  await seedKeyring({ 'xdg:schema': SCHEMA, service: SERVICE, key: 'refresh_token' }, issued.refreshToken);
  await seedKeyring({ 'xdg:schema': SCHEMA, service: SERVICE, key: 'user_id' }, issued.userId);
  return issued;
}

let launchers = 0;
// A launcher of the client with `env` added and a file-size limit in 512-byte blocks (as sh
// counts them).
async function launcher({ env = {}, fileBlocks } = {}) {
  const script = path.join(clientFolders.work, `fault-launcher-${++launchers}.sh`);
  const lines = ['#!/bin/sh'];
  for (const [name, value] of Object.entries(env)) lines.push(`export ${name}='${value}'`);
  if (fileBlocks !== undefined) lines.push("trap '' XFSZ", `ulimit -f ${fileBlocks}`);
  lines.push(`exec '${process.env.VELMORA_E2E_CLIENT}' "$@"`);
  await writeFile(script, `${lines.join('\n')}\n`);
  await chmod(script, 0o700);
  return script;
}

// A TCP relay to the dev server that can be closed and opened again: the client's server is
// "down" (connections refused) while it is closed.
function relay() {
  const target = new URL(devServer.address);
  const sockets = new Set();
  const server = net.createServer((client) => {
    const upstream = net.connect(Number(target.port), target.hostname);
    for (const socket of [client, upstream]) {
      sockets.add(socket);
      socket.on('close', () => sockets.delete(socket));
      socket.on('error', () => {});
    }
    client.pipe(upstream).pipe(client);
  });
  let port;
  return {
    async reserve() {
      await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
      port = server.address().port;
      await this.down();
      return `http://127.0.0.1:${port}/`;
    },
    up: () => new Promise((resolve) => server.listen(port, '127.0.0.1', resolve)),
    down: () =>
      new Promise((resolve) => {
        for (const socket of sockets) socket.destroy();
        server.close(() => resolve());
      }),
  };
}

// A session bus of our own without a Secret Service on it: the client finds no keyring daemon.
async function busWithoutKeyring() {
  const config = path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'session-bus.conf');
  const daemon = spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  cleanups.push(() => daemon.kill());
  const address = await new Promise((resolve, reject) => {
    daemon.stdout.once('data', (data) => resolve(data.toString().trim()));
    daemon.once('exit', () => reject(new Error('dbus-daemon ended')));
  });
  return address;
}

// ---- what the member sees ----------------------------------------------------------------

async function waitForElement(selector, timeoutMs) {
  await session.waitFor(
    selector,
    () => session.execute('return document.querySelector(arguments[0]) !== null', [selector]),
    timeoutMs,
  );
  return session.find(selector);
}

const path_ = () => session.execute('return location.pathname');
const waitForPath = (expected, timeoutMs) =>
  session.waitFor(`the address ${expected}`, async () => (await path_()) === expected, timeoutMs);

async function signIn(userName, password) {
  await (await waitForElement('#username')).sendKeys(userName);
  await (await waitForElement('#password')).sendKeys(password);
  await (await waitForElement('button[type=submit]')).click();
}

// The page's text, attributes and form values (but what the member typed into the masked
// password field): none may hold a secret.
async function assertNoSecretShown(secrets) {
  const page = await session.execute(`
    const values = [...document.querySelectorAll('input:not([type=password]), textarea')].map((e) => e.value);
    return document.documentElement.outerHTML + '\\n' + document.body.innerText + '\\n' + values.join('\\n');`);
  for (const secret of secrets.filter(Boolean)) {
    assert.ok(!page.includes(secret), `the page shows a secret (${secret.slice(0, 6)}…)`);
  }
}

const sessionSecrets = () => [issued?.accessToken, issued?.refreshToken, PASSWORD];

// The signed-in screen: the layout with the chat.
const waitForChat = (timeoutMs) => waitForElement('.page .sidebar .nav-menu, .page .chat-input', timeoutMs);

async function restart(options) {
  await session?.quit().catch(() => {});
  session = await startClient(options);
}

beforeEach(async () => {
  await devServer.reset();
  await streamPace(0);
  await clearKeyring();
  issued = undefined;
});

afterEach(async () => {
  await session?.quit().catch(() => {});
  session = undefined;
  while (cleanups.length) await cleanups.pop()();
});

// ---- the cases ---------------------------------------------------------------------------

describe('the server down at start', () => {
  it('tells a signing-in member it cannot reach the server and signs in once it is back', async () => {
    const server = relay();
    const address = await server.reserve();
    cleanups.push(() => server.down());
    session = await startClient({ binary: await launcher({ env: { VELMORA_API_BASE_ADDRESS: address } }) });
    await signIn('member', PASSWORD);
    const error = await waitForElement('.login-error', 20000);
    assert.ok((await error.text()).trim().length > 0);
    assert.equal(await path_(), '/login');
    await assertNoSecretShown([PASSWORD]);

    await server.up();
    await (await waitForElement('button[type=submit]')).click();
    await waitForPath('/', 20000);
    await waitForChat(20000);
  });

  it('keeps a stored session and works once the server is back', async () => {
    await seedSession();
    const server = relay();
    const address = await server.reserve();
    cleanups.push(() => server.down());
    const binary = await launcher({ env: { VELMORA_API_BASE_ADDRESS: address } });
    session = await startClient({ binary });
    await session.waitFor('a screen', () =>
      session.execute("return document.querySelector('.page, [data-scope=login] form') !== null"), 20000);
    await assertNoSecretShown(sessionSecrets());

    await server.up();
    await restart({ binary });
    await waitForChat(20000);
    assert.equal(await path_(), '/');
    assert.equal((await keyring()).refresh_token, issued.refreshToken);
  });
});

describe('errors on the routes the screens read', () => {
  // The GET routes a signed-in start reads, found by one start.
  async function routesReadAtStart() {
    await seedSession();
    session = await startClient();
    await waitForChat(20000);
    await session.waitFor('the chat to load', () =>
      session.execute("return document.querySelector('.chat-trending__topic, .chat-trending__empty') !== null"), 20000);
    const routes = Object.keys(await devServer.requests()).filter((route) => route.startsWith('GET /api/'));
    await session.quit();
    session = undefined;
    return routes;
  }

  it('keeps the member signed in and working through a 500 or a 401 on each of them', async () => {
    const routes = await routesReadAtStart();
    assert.ok(routes.length > 0, 'a start reads something');
    for (const status of [500, 401]) {
      for (const route of routes) {
        await devServer.reset();
        await devServer.force(route, { status, body: status === 401 ? '"Expired"' : 'down', contentType: 'application/json', times: 3 });
        await restart();
        await waitForChat(20000);
        await session.waitFor(`${route} answering ${status}`, async () => ((await devServer.requests())[route] ?? 0) >= 1, 20000);
        assert.equal(await path_(), '/', `${status} on ${route} keeps the member on the start page`);
        await assertNoSecretShown(sessionSecrets());
      }
    }
    await restart();
    await waitForChat(20000);
    assert.ok((await keyring()).refresh_token, 'the session is still stored');
  });
});

describe('the chat stream', () => {
  async function askATrendingTopic() {
    await seedSession();
    session = await startClient();
    await (await waitForElement('.chat-trending__topic', 20000)).click();
  }

  const noticeShown = () => waitForElement('.chat__notice', 20000);
  const sending = () => session.execute("return document.querySelector('.chat-input__container--sending') !== null");
  const inputUnlocked = () => session.waitFor('the input unlocked', async () => !(await sending()), 20000);

  it('files what arrived and says so when the stream stops halfway', async () => {
    await streamPace(0, 3);
    await askATrendingTopic();
    assert.ok((await (await noticeShown()).text()).length > 0);
    await inputUnlocked();
    await assertNoSecretShown(sessionSecrets());
  });

  it('shows the whole answer of a slow stream', async () => {
    await streamPace(150);
    await askATrendingTopic();
    await session.waitFor('the input locked for the answer', sending, 20000);
    await inputUnlocked();
    const messages = await session.execute("return document.querySelectorAll('.chat-message').length");
    assert.ok(messages >= 2, 'the question and its answer are shown');
    assert.equal(await session.execute("return document.querySelector('.chat__notice')"), null);
  });

  it('stops with a notice at a line that is not JSON and skips an item it cannot read', async () => {
    const item = (value) => JSON.stringify(value);
    const end = item({ StreamEnd: true, ThreadId: 5, MessageId: 77 });
    await devServer.force(SEND, {
      status: 200,
      contentType: 'application/x-ndjson',
      body: [item({ Type: 4, Text: 'Start ' }), '[1]', item({ Type: 4, Text: 'low.' }), end, ''].join('\n'),
    });
    await askATrendingTopic();
    await session.waitFor('the answer', () =>
      session.execute("return [...document.querySelectorAll('.chat-message')].some((m) => m.textContent.includes('Start low.'))"), 20000);
    await inputUnlocked();

    await devServer.force(SEND, {
      status: 200,
      contentType: 'application/x-ndjson',
      body: [item({ Type: 4, Text: 'Partial' }), '{not json', end, ''].join('\n'),
    });
    await restart();
    await (await waitForElement('.chat-trending__topic', 20000)).click();
    await noticeShown();
    await inputUnlocked();
  });
});

describe('the keyring', () => {
  it('lets a member sign in without a keyring daemon and writes no token in the clear', async () => {
    const bus = await busWithoutKeyring();
    session = await startClient({ binary: await launcher({ env: { DBUS_SESSION_BUS_ADDRESS: bus } }) });
    await signIn('member', PASSWORD);
    await waitForPath('/', 20000);
    await waitForChat(20000);
    await assertNoSecretShown([PASSWORD]);
    const preferences = JSON.stringify(await readPreferences());
    assert.ok(!preferences.includes(PASSWORD));
    assert.ok(!/eyJ[\w-]+\.[\w-]+\./.test(preferences), 'no token in the preferences');
  });
});

describe('the preferences file', () => {
  const STORED = { culture: 'es', update_check_enabled: 'false', dismissed_update_version: '9.9.9' };
  const keptValues = (preferences) => Object.fromEntries(Object.keys(STORED).map((key) => [key, preferences?.[key]]));

  it('keeps the client working and the stored preferences whole when the disk is full', async () => {
    // A preferences file of 20 MiB and a file-size limit of 16 MiB: every rewrite of the
    // preferences fails with EFBIG, as on a full disk, while the web engine's smaller files are
    // still written.
    const stored = { ...STORED, padding: 'x'.repeat(20 << 20) };
    await writePreferences(stored);
    await seedSession();
    session = await startClient({ binary: await launcher({ fileBlocks: 16 << 11 }) });
    await waitForChat(20000);
    await assertNoSecretShown(sessionSecrets());
    const written = await readPreferences();
    assert.deepEqual(Object.keys(written).sort(), Object.keys(stored).sort(), 'no write got through');
    await restart();
    await waitForChat(20000);
    const after = await readPreferences();
    assert.deepEqual(keptValues(after), STORED);
    assert.ok(Object.keys(after).length > Object.keys(stored).length, 'a start without the limit writes what the limited one could not');
  });

  it('keeps the stored preferences whole when the client is killed while it writes them', async () => {
    await writePreferences(STORED);
    await seedSession();
    // Started without WebDriver (nothing waits for a session that never comes) and killed at
    // several points of a first start, which writes the device's identity and the tray's
    // first-run mark into the preferences.
    for (const afterMs of [300, 700, 1200, 2000, 3000]) {
      const client = spawn(process.env.VELMORA_E2E_CLIENT, [], { stdio: 'ignore' });
      const ended = new Promise((resolve) => client.once('exit', resolve));
      await new Promise((resolve) => setTimeout(resolve, afterMs));
      client.kill('SIGKILL');
      await ended;
      assert.deepEqual(keptValues(await readPreferences()), STORED, `after a kill at ${afterMs} ms`);
    }
    session = await startClient();
    await waitForChat(20000);
    assert.deepEqual(keptValues(await readPreferences()), STORED);
  });
});
