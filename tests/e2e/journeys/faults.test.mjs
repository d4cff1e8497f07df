// Faults around the real client: the server down at start and coming back, errors on the routes
// the screens read, a chat stream that stops, crawls or sends a bad line, no keyring daemon, a
// full disk and a kill while the preferences are written, a document download cut short, a full
// disk and a kill while a document is cached, the web process killed while a chat streams, and
// the keyring locked. In every case the client keeps working, says what went wrong where the
// member must know, keeps what it had stored (checked after a restart) and never shows a token
// or a password.
//
// Faults the client cannot be given through WebDriver are set up by a small launcher script
// that the session starts instead of the client: it changes the client's environment (server
// address, session bus), limits the size of the files it may write (`ulimit -f`, with SIGXFSZ
// ignored so that a write fails with EFBIG as on a full disk).
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { watch } from 'node:fs';
import { chmod, mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import net from 'node:net';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, afterEach, beforeEach, describe, it } from 'node:test';

import { clientFolders, devServer, readKeyring, readPreferences, seedKeyring, startClient, writePreferences } from '../client.mjs';
import { ViewerClient } from './libraryHelpers.mjs';

const SERVICE = 'org.velmora.Client';
const SCHEMA = 'org.velmora.Client.Secret';
const KEYS = ['access_token', 'refresh_token', 'user_id'];
const PASSWORD = 'Velmora-dev-1';
const SEND = 'POST /api/v1/chat/send';

const DOCUMENT = 'GET /api/v1/content/document';
const RESOURCES = 'GET /api/v1/content/resources';
const CACHE = path.join(clientFolders.cache, 'velmora', 'offline-documents');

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

// The client's processes: the client is the process named velmora with this run's cache folder.
async function processes() {
  const found = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = await readFile(`/proc/${entry}/stat`, 'utf8').catch(() => '');
    const match = /^(\d+) \((.*)\) \S+ (\d+) /.exec(stat);
    if (match) found.push({ pid: Number(match[1]), name: match[2], parent: Number(match[3]) });
  }
  return found;
}

async function clientProcess() {
  for (const { pid, name } of await processes()) {
    if (name !== 'velmora') continue;
    const environment = await readFile(`/proc/${pid}/environ`, 'utf8').catch(() => '');
    if (environment.split('\0').includes(`XDG_CACHE_HOME=${clientFolders.cache}`)) return pid;
  }
  throw new Error('the client process was not found');
}

// The web processes the client started (directly or through a sandbox launcher).
async function webProcessesOf(client) {
  const all = await processes();
  const descendants = new Set([client]);
  for (let grew = true; grew;) {
    grew = false;
    for (const { pid, parent } of all) {
      if (descendants.has(parent) && !descendants.has(pid)) {
        descendants.add(pid);
        grew = true;
      }
    }
  }
  return all.filter((p) => descendants.has(p.pid) && p.name.startsWith('WebKitWebProc')).map((p) => p.pid);
}

async function killClient() {
  const pid = await clientProcess();
  process.kill(pid, 'SIGKILL');
  await session.waitFor('the client to end', async () => !(await processes()).some((p) => p.pid === pid), 20000);
  await session.quit().catch(() => {});
  session = undefined;
}

// ---- the offline documents ----------------------------------------------------------------

const run = promisify(execFile);

// The files of the documents folder and the files the index names.
async function cacheOnDisk() {
  const files = (await readdir(path.join(CACHE, 'documents')).catch(() => [])).sort();
  const database = path.join(CACHE, 'index.db');
  const { stdout } = await run('sqlite3', ['-readonly', database, 'SELECT FilePath FROM PdfCache;']).catch(() => ({ stdout: '' }));
  const indexed = stdout.split('\n').filter(Boolean).map((file) => path.basename(file)).sort();
  return { files, indexed };
}

// A document of `mb` MiB made by the dev server (ids from 9000), listed as a library resource so
// that it is cached like any other.
const largeDocument = (mb) => ({ resourceId: 9000 + mb, versionId: 90000 + mb });
async function listLargeDocument(mb) {
  const { resourceId, versionId } = largeDocument(mb);
  await devServer.force(RESOURCES, {
    status: 200,
    contentType: 'application/json',
    times: 1000,
    body: JSON.stringify([{
      resourceId, title: `Large reference ${mb} MB`, description: 'Large.', coverImageUrl: '', category: 'Reference',
      order: 1, isNew: false, currentResourceVersionId: versionId, versionNumber: 1,
      versionDate: '2026-01-01T00:00:00Z', externalUrl: null,
    }]),
  });
}

async function openLargeDocument(viewer, mb) {
  const { resourceId, versionId } = largeDocument(mb);
  await viewer.openCitation(resourceId, versionId, 1, null, 'Large reference');
}

const documentShown = (viewer, pageCount) =>
  viewer.waitForViewer('the document shown', (s) => s.pageCount === pageCount, 60000);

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

// The preferences file never holds the password or a token (a JWT starts with "eyJ").
async function assertPreferencesHoldNoSecret() {
  const preferences = JSON.stringify(await readPreferences());
  assert.ok(!preferences.includes(PASSWORD));
  assert.ok(!/eyJ[\w-]+\.[\w-]+\./.test(preferences), 'no token in the preferences');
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
  // Each case starts with no offline documents (the client is not running here).
  await rm(CACHE, { recursive: true, force: true });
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
    await assertPreferencesHoldNoSecret();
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

describe('a document download cut short', () => {
  const CITATION = [101, 1101, 3, 'Adjust the dose when creatinine clearance', 'Renal Dosing Handbook'];
  const failureShown = () => session.execute('return document.querySelector(".resource-viewer__failure") !== null');

  it('says so, caches nothing and shows the document on a retry', async () => {
    await seedSession();
    session = await startClient();
    const viewer = new ViewerClient(session);
    await viewer.waitForElement('[data-scope=chat]', 20000);
    await devServer.force(DOCUMENT, { stopAfterBytes: 1000 });
    await viewer.openCitation(...CITATION);
    const notice = await viewer.waitForElement('.resource-viewer__failure', 30000);
    assert.ok((await notice.text()).trim().length > 0);
    assert.equal((await viewer.viewerState()).pageCount, 0, 'no document shown');
    assert.deepEqual(await cacheOnDisk(), { files: [], indexed: [] }, 'no partial document cached');

    await viewer.openCitation(...CITATION);
    await viewer.waitForViewer('the document on a retry', (s) => s.pageCount === 5 && s.page === 3, 30000);
    assert.equal(await failureShown(), false);
    const cached = await session.waitFor('the offline copy', async () => {
      const disk = await cacheOnDisk();
      return disk.files.length === 1 && disk.indexed.length === 1 ? disk : null;
    }, 20000);
    assert.deepEqual(cached.files, cached.indexed);
    assert.equal((await devServer.requests())[DOCUMENT], 2);
    await assertNoSecretShown(sessionSecrets());
  });
});

describe('the offline document cache', () => {
  const documents = path.join(CACHE, 'documents');
  const isTemporary = (name) => /\.enc\..+$/.test(name);

  // Watches the documents folder (made beforehand, private, as the client makes it) and names
  // every file created or removed in it.
  async function watchDocuments() {
    await mkdir(documents, { recursive: true, mode: 0o700 });
    const seen = [];
    const waiters = [];
    const watcher = watch(documents, (event, name) => {
      if (!name) return;
      seen.push(name);
      for (const waiter of [...waiters]) waiter();
    });
    cleanups.push(() => watcher.close());
    return {
      seen,
      // Resolves when `test` holds of the names seen so far.
      until: (test) => new Promise((resolve) => {
        const check = () => {
          if (!test(seen)) return;
          waiters.splice(waiters.indexOf(check), 1);
          resolve();
        };
        waiters.push(check);
        check();
      }),
    };
  }

  async function assertConsistent(what) {
    const { files, indexed } = await cacheOnDisk();
    assert.deepEqual(files, indexed, `${what}: every file is indexed and every row has its file`);
    assert.ok(files.every((name) => name.endsWith('.enc')), `${what}: no half-written file`);
  }

  // Opens the document in a client without limits; answers whether it was downloaded.
  async function openAfterRestart(mb) {
    const before = (await devServer.requests())[DOCUMENT] ?? 0;
    session = await startClient();
    const viewer = new ViewerClient(session);
    await viewer.waitForElement('[data-scope=chat]', 20000);
    await openLargeDocument(viewer, mb);
    await documentShown(viewer, 1);
    return ((await devServer.requests())[DOCUMENT] ?? 0) > before;
  }

  const copyKept = () => session.waitFor('the offline copy', async () => {
    const disk = await cacheOnDisk();
    return disk.files.length === 1 && disk.indexed.length === 1 ? disk : null;
  }, 60000);

  it('shows the document and keeps no broken copy when the disk is full', async () => {
    // An 8 MiB document and a file-size limit of 4 MiB: its encrypted copy cannot be written.
    const mb = 8;
    await seedSession();
    await listLargeDocument(mb);
    const watcher = await watchDocuments();
    session = await startClient({ binary: await launcher({ fileBlocks: 4 << 11 }) });
    const viewer = new ViewerClient(session);
    await viewer.waitForElement('[data-scope=chat]', 20000);
    await openLargeDocument(viewer, mb);
    await documentShown(viewer, 1);
    // The store started its temporary file and removed it when the write failed.
    await watcher.until((names) => names.some(isTemporary));
    await session.waitFor('the failed store to clean up', async () => (await cacheOnDisk()).files.length === 0, 20000);
    await assertConsistent('after the failed store');
    await assertNoSecretShown(sessionSecrets());

    await session.quit();
    assert.ok(await openAfterRestart(mb), 'nothing was cached: the document is downloaded again');
    await copyKept();
    await assertConsistent('after a restart without the limit');
  });

  it('keeps no half-written document when the client is killed while it caches one', async () => {
    const mb = 16;
    await seedSession();
    await listLargeDocument(mb);
    // The points of a first open at which the client is killed.
    const points = [
      ['during the download', (viewer) => viewer.waitForElement('.resource-viewer__loading-label', 60000)],
      ['while the encrypted copy is written', (viewer, watcher) => watcher.until((names) => names.some(isTemporary))],
      ['once the copy is in place', (viewer, watcher) => watcher.until((names) => names.some((n) => n.endsWith('.enc')))],
      ['once the document is shown', (viewer) => documentShown(viewer, 1)],
    ];
    for (const [point, reached] of points) {
      await rm(CACHE, { recursive: true, force: true });
      const watcher = await watchDocuments();
      session = await startClient();
      const viewer = new ViewerClient(session);
      await viewer.waitForElement('[data-scope=chat]', 20000);
      await openLargeDocument(viewer, mb);
      await reached(viewer, watcher);
      await killClient();

      const disk = await cacheOnDisk();
      const downloaded = await openAfterRestart(mb);
      if (disk.indexed.length === 1) assert.ok(!downloaded, `after a kill ${point}: the indexed copy is whole and read`);
      // The restarted client may be writing its own copy (its temporary file lasts as long as
      // the encryption, which writes the file piece by piece): the folder is judged once that
      // store has ended, so only what the killed client left behind can fail it.
      await copyKept();
      await assertConsistent(`after a kill ${point}`);
      await session.quit();
      session = undefined;
    }
  });
});

describe('the web process', () => {
  const TRENDING = 'GET /api/v1/topics/trending';
  const requestsOf = async (route) => (await devServer.requests())[route] ?? 0;

  // Started without WebDriver, whose session ends with the page's web process: the page the
  // client makes again is seen through what it asks of the server (the signed-in start page
  // reads the trending topics).
  it('is started again with the member signed in when it is killed', async () => {
    await seedSession();
    const client = spawn(process.env.VELMORA_E2E_CLIENT, [], { stdio: 'ignore' });
    const ended = new Promise((resolve) => client.once('exit', resolve));
    cleanups.push(async () => {
      client.kill('SIGKILL');
      await ended;
    });
    const poll = (what, test) => new Promise((resolve, reject) => {
      const deadline = Date.now() + 30000;
      const tick = async () => {
        if (await test().catch(() => false)) return resolve();
        if (Date.now() > deadline) return reject(new Error(`timed out waiting for ${what}`));
        setTimeout(tick, 100);
      };
      tick();
    });
    await poll('the start page', async () => (await requestsOf(TRENDING)) > 0);
    const [web] = await webProcessesOf(client.pid);
    assert.ok(web, 'the client has a web process');
    const before = await requestsOf(TRENDING);
    process.kill(web, 'SIGKILL');
    await poll('a new web process', async () => {
      const now = await webProcessesOf(client.pid);
      return now.length > 0 && !now.includes(web);
    });
    await poll('the signed-in start page again', async () => (await requestsOf(TRENDING)) > before);
    assert.equal(client.exitCode, null, 'the client kept running');
    assert.equal((await keyring()).refresh_token, issued.refreshToken, 'the session is kept');
  });

  // Through WebDriver, which can ask a question; its session ends with the web process, so the
  // client is checked by its process, its stored session and a restart.
  it('keeps the client running and the member signed in when it is killed while a chat streams', async () => {
    await streamPace(200);
    await seedSession();
    session = await startClient();
    await (await waitForElement('.chat-trending__topic', 20000)).click();
    await session.waitFor('the answer streaming', () =>
      session.execute("return document.querySelector('.chat-input__container--sending') !== null"), 20000);
    const client = await clientProcess();
    const [web] = await webProcessesOf(client);
    assert.ok(web, 'the client has a web process');
    process.kill(web, 'SIGKILL');
    await session.waitFor('a new web process', async () => {
      const now = await webProcessesOf(client);
      return now.length > 0 && !now.includes(web);
    }, 30000);
    assert.ok((await processes()).some((p) => p.pid === client), 'the client kept running');
    assert.equal((await keyring()).refresh_token, issued.refreshToken, 'the session is kept');

    await killClient();
    await streamPace(0);
    session = await startClient();
    await (await waitForElement('.chat-trending__topic', 20000)).click();
    await session.waitFor('an answer', () => session.execute("return document.querySelectorAll('.chat-message').length >= 2"), 30000);
    assert.equal(await path_(), '/');
    await assertNoSecretShown(sessionSecrets());
  });
});

// Kept last: the keyring is unlocked again by a new keyring daemon that replaces the harness's
// one (gnome-keyring has no way to unlock without a prompter otherwise); it runs until the
// harness ends the session.
let replacedKeyring;
after(() => replacedKeyring?.kill());

describe('the keyring locked', () => {
  const secretService = ['--session', '--dest', 'org.freedesktop.secrets'];
  const gdbus = async (...args) => (await run('gdbus', ['call', ...secretService, ...args])).stdout;

  async function defaultCollection() {
    const answer = await gdbus('--object-path', '/org/freedesktop/secrets', '--method',
      'org.freedesktop.Secret.Service.ReadAlias', 'default');
    return /'([^']+)'/.exec(answer)[1];
  }

  async function locked(collection) {
    const answer = await gdbus('--object-path', collection, '--method', 'org.freedesktop.DBus.Properties.Get',
      'org.freedesktop.Secret.Collection', 'Locked');
    return answer.includes('true');
  }

  // Locks the collection (a lock needs no prompt); the session bus starts no prompter, so every
  // unlock the client asks for is dismissed at once.
  async function lockKeyring() {
    const collection = await defaultCollection();
    await gdbus('--object-path', '/org/freedesktop/secrets', '--method', 'org.freedesktop.Secret.Service.Lock',
      `[objectpath '${collection}']`);
    assert.ok(await locked(collection));
    return collection;
  }

  async function unlockKeyring(collection) {
    const daemon = spawn('gnome-keyring-daemon', ['--replace', '--foreground', '--unlock', '--components=secrets'], {
      stdio: ['pipe', 'ignore', 'ignore'],
    });
    daemon.stdin.end('velmora-test');
    replacedKeyring?.kill();
    replacedKeyring = daemon;
    const deadline = Date.now() + 20000;
    for (;;) {
      if (!(await locked(collection).catch(() => true))) return;
      if (Date.now() > deadline) throw new Error('the keyring was not unlocked again');
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  it('signs the member in without hanging and stores no token in the clear', async () => {
    const collection = await lockKeyring();
    cleanups.push(() => unlockKeyring(collection));
    session = await startClient();
    await signIn('member', PASSWORD);
    await waitForPath('/', 30000);
    await waitForChat(20000);
    await assertNoSecretShown([PASSWORD]);
    await assertPreferencesHoldNoSecret();
    assert.ok(await locked(collection), 'the client did not unlock the keyring');
  });

  it('starts without hanging when its stored session is locked away and lets the member sign in', async () => {
    await seedSession();
    const collection = await lockKeyring();
    cleanups.push(() => unlockKeyring(collection));
    session = await startClient();
    // The chat, or the login form once the client gives up on the locked session; a page drawn
    // while the session is still being read is neither.
    const screen = await session.waitFor('the chat or the login form', () => session.execute(`
      if (document.querySelector('[data-scope=login] form')) return 'login';
      return document.querySelector('.page .sidebar .nav-menu, .page .chat-input') ? 'chat' : null;`), 30000);
    if (screen === 'login') {
      await signIn('member', PASSWORD);
      await waitForPath('/', 30000);
    }
    await waitForChat(20000);
    await assertNoSecretShown(sessionSecrets());
  });
});
