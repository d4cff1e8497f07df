// The fixture app's window driven through WebKitWebDriver, in one session: first the root
// component on the host page (rendering, events, keyed moves, bound inputs, a form), then the
// plain test page for the host itself (the app's scheme and content-security policy, the bridge
// round trip, binary data, the navigation policy, downloads, the file chooser, the page
// re-created after a reload and after a crash). Run by run-e2e.sh.
import assert from 'node:assert/strict';
import { readdir, readFile, stat, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { startClient } from './client.mjs';

const env = process.env;
const work = env.VELMORA_E2E_WORK;
const launchLog = path.join(work, 'launches.log');
const hostPage = 'app://velmora/fixture.html';
const testPage = 'app://velmora/host-test.html';

let session;

// Runs one test body; a failure leaves a screenshot named after the test.
function checked(body) {
  return async (t) => {
    try {
      await body(t);
    } catch (error) {
      const name = t.name.replace(/[^a-z0-9]+/gi, '-');
      const png = await session?.screenshot().catch(() => null);
      if (png) await writeFile(path.join(env.VELMORA_E2E_ARTIFACTS, `${name}.png`), png, 'base64');
      throw error;
    }
  };
}

async function launches() {
  return (await readFile(launchLog, 'utf8').catch(() => '')).split('\n').filter(Boolean);
}

async function text(selector) {
  return (await session.find(selector)).text();
}

async function click(selector) {
  await (await session.find(selector)).click();
}

async function connectedSession() {
  await session.waitForText('#status', 'connected');
  return text('#session');
}

async function events() {
  return (await readFile(path.join(work, 'events.log'), 'utf8').catch(() => '')).split('\n').filter(Boolean);
}

async function waitUntil(what, probe, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await probe().catch(() => false))) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// Gives a refused navigation time to happen if it were going to.
const settle = () => new Promise((resolve) => setTimeout(resolve, 300));

async function rowIds() {
  return session.execute(`return [...document.querySelectorAll('#items li')].map((li) => li.dataset.id)`);
}

before(async () => {
  session = await startClient();
});

after(async () => {
  await session?.quit().catch(() => {}); // already gone after the crash test
});

describe('the root component on the host page', () => {
  it('is rendered into the host page', checked(async () => {
    assert.equal(await session.url(), hostPage);
    assert.equal(await session.title(), 'Velmora');
    await session.waitForText('#count', '0');
  }));

  it('is shown in a screenshot also when it paints nothing new', { timeout: 60000 }, checked(async () => {
    // Two frames and a task after the last change, the page has nothing left to paint.
    await session.execute(`return new Promise((resolve) =>
      requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 0))))`);
    const first = await session.screenshot();
    const second = await session.screenshot();
    assert.ok(first.length > 0 && second.length > 0);
  }));

  it('handles clicks', checked(async () => {
    for (let i = 0; i < 3; i += 1) await click('#increment');
    await session.waitForText('#count', '3');
  }));

  it('moves keyed rows without re-creating them', checked(async () => {
    for (let i = 0; i < 3; i += 1) await click('#add-item');
    await session.waitFor('three rows', async () => (await rowIds()).length === 3);
    const first = await session.find('#items li[data-id="1"]');
    await click('#reverse-items');
    await session.waitFor('reversed rows', async () => (await rowIds()).join() === '3,2,1');
    assert.equal(await first.text(), 'item 1', 'the element of row 1 is still the same element');
    const third = await session.find('#items li[data-id="3"]');
    await click('#remove-first');
    await session.waitFor('row 3 removed', async () => (await rowIds()).join() === '2,1');
    await assert.rejects(third.text(), { code: 'stale element reference' });
  }));

  it('binds inputs both ways', checked(async () => {
    await (await session.find('#text-input')).sendKeys('typed');
    await session.waitForText('#text-echo', 'typed');
    await click('#check-input');
    await session.waitForText('#check-echo', 'on');
    await click('#reset-inputs');
    await session.waitForText('#check-echo', 'off');
    assert.equal(await (await session.find('#text-input')).property('value'), 'reset by C++');
    assert.equal(await (await session.find('#check-input')).property('checked'), false);
    await session.waitForText('#text-echo', 'reset by C++');
  }));

  it('calls a script function and gets its result', checked(async () => {
    await click('#call-script');
    await session.waitForText('#script-result', 'HI!');
  }));

  it('is called back by the page through a callback reference', checked(async () => {
    await click('#call-back');
    await session.waitForText('#callback-result', '5 after 1 call');
  }));

  it('hands binary data to the page', checked(async () => {
    await click('#send-image');
    await session.waitForText('#image-result', '3x2 from 73 bytes');
  }));

  it('reports a failing script call as a script exception', checked(async () => {
    await click('#call-missing');
    await session.waitForText('#script-error', 'script exception');
  }));

  it('keeps rendering while the window is hidden', checked(async () => {
    const windowEvents = async () => (await events()).filter((line) => line.startsWith('window '));
    // Clicked and read by script: WebDriver's element commands wait for the window to be shown.
    const count = () => session.execute(`return document.getElementById('hidden-count').textContent`);
    await session.execute(`document.getElementById('count-while-hidden').click()`);
    // The component renders 0.1 s after hiding the window and shows it again 1.5 s later.
    await session.waitFor('a render while hidden', async () => (await count()) === '1');
    assert.deepEqual(await windowEvents(), ['window hidden']);
    await waitUntil('the window shown again', async () => (await windowEvents()).length === 2);
    assert.deepEqual(await windowEvents(), ['window hidden', 'window visible']);
  }));

  it('pushes a native page above the app page and pops back to the same page', checked(async () => {
    const start = (await events()).length;
    const added = async () => (await events()).slice(start);
    const count = await text('#count');
    // By script: the app page is covered while the native page is shown.
    await session.execute(`document.getElementById('open-native-page').click()`);
    await waitUntil('the native page loaded', async () => (await added()).includes('native finished about:blank'));
    await session.execute(`document.getElementById('pop-to-root').click()`);
    await waitUntil('the root page back', async () => (await added()).includes('pages 1'));
    assert.deepEqual(
      (await added()).filter((line) => !line.startsWith('native')),
      ['root disappearing', 'pages 2', 'root appearing', 'pages 1'],
    );
    assert.equal(await text('#count'), count, 'the app page kept its state');
  }));

  it('submits a form without leaving the page', checked(async () => {
    await (await session.find('#form-name')).sendKeys('Ada');
    await click('#form-submit');
    await session.waitForText('#form-result', 'submitted Ada');
    assert.equal(await session.url(), hostPage);
  }));
});

describe('the host, on a plain test page', () => {
  before(async () => {
    await session.navigate(testPage);
  });

  it('serves the page from the app scheme and connects it to the host', checked(async () => {
    assert.equal(await session.url(), testPage);
    assert.equal(await session.title(), 'Host test');
    assert.match(await connectedSession(), /^[0-9a-f]{32}$/);
  }));

  it('answers a form submit through the bridge', checked(async () => {
    const input = await session.find('#echo-input');
    await input.sendKeys('hello host');
    await click('#echo-submit');
    await session.waitForText('#echo-result', 'HELLO HOST');
  }));

  // WebKit keeps a script context for messages and their replies and lets it go after ten idle
  // seconds; replies made in a context of the host's own crashed the host at that moment.
  it('answers thousands of requests with values, also after WebKit let its script context go', { timeout: 90000 },
    checked(async () => {
      const askMany = () => session.executeAsync(`
        const done = arguments[arguments.length - 1];
        const handler = window.webkit.messageHandlers.velmora;
        const texts = Array.from({ length: 3000 }, (_, i) => 'reply ' + i + ' ' + 'x'.repeat(i % 50 === 0 ? 200000 : i % 300));
        Promise.all(texts.map((text) => handler.postMessage('echo\\n' + JSON.stringify({ text }))))
          .then((replies) => done(replies.filter((reply, i) => reply.text !== texts[i].toUpperCase()).length))
          .catch((error) => done(String(error)));`);
      await session.setScriptTimeout(60000);
      assert.equal(await askMany(), 0);
      await new Promise((resolve) => setTimeout(resolve, 11000));
      assert.equal(await askMany(), 0);
      await new Promise((resolve) => setTimeout(resolve, 11000));
      assert.match(await connectedSession(), /^[0-9a-f]{32}$/, 'the host is still there');
    }));

  it('renders binary data handed over by the host', checked(async () => {
    await click('#load-image');
    await session.waitForText('#image-size', '3x2');
  }));

  it('lets the page reach the API origin and no other', checked(async () => {
    await click('#fetch-api');
    await session.waitForText('#api-result', '200 ok');
    await click('#fetch-foreign');
    await session.waitForText('#foreign-result', 'blocked');
  }));

  it('runs no inline script, applies no inline style, and takes styles set through the CSSOM', checked(async () => {
    const state = await session.execute(`
      const styled = document.getElementById('styled');
      const color = () => getComputedStyle(styled).color;
      const markup = color();
      styled.setAttribute('style', 'color: rgb(1, 2, 4)');
      const attribute = color();
      styled.removeAttribute('style');
      styled.style.cssText = 'color: rgb(1, 2, 5)';
      return { inline: document.documentElement.dataset.inlineScriptRan ?? null, markup, attribute, cssom: color() }`);
    assert.equal(state.inline, null);
    assert.notEqual(state.markup, 'rgb(1, 2, 3)', 'a style attribute in the markup');
    assert.notEqual(state.attribute, 'rgb(1, 2, 4)', 'a style attribute set by script');
    assert.equal(state.cssom, 'rgb(1, 2, 5)');
  }));

  it('loads images only from the app, data:, blob: and the API origin', checked(async () => {
    const api = new URL(env.VELMORA_E2E_DEVSERVER);
    const foreign = new URL(api);
    foreign.hostname = 'localhost';
    const sources = [
      new URL('missing.png', api).href,
      new URL('missing.png', foreign).href,
      'https://example.org/tracker.png',
      'data:image/gif;base64,R0lGODlhAQABAAAAACw=',
      '/missing.png',
    ];
    await session.execute(`
      window.__imageViolations = [];
      document.addEventListener('securitypolicyviolation', (e) => {
        // The engine may report a cross-origin address by its origin only.
        if (e.effectiveDirective === 'img-src') window.__imageViolations.push(new URL(e.blockedURI).origin);
      });
      for (const source of arguments[0]) {
        const image = new Image();
        image.src = source;
        document.body.append(image);
      }`, [sources]);
    const violations = () => session.execute('return window.__imageViolations.slice().sort()');
    await session.waitFor('two refused images', async () => (await violations()).length >= 2);
    assert.deepEqual(await violations(), [foreign.origin, 'https://example.org'].sort());
  }));

  it('sends each file and binary data with its type and the policy', checked(async () => {
    const color = await session.execute(
      `return getComputedStyle(document.getElementById('sheet-styled')).color`);
    assert.equal(color, 'rgb(4, 5, 6)', 'the stylesheet was applied');
    await click('#binary-headers');
    await session.waitForText('#binary-result', [
      'image/png: image/png, policy',
      'text/html: application/octet-stream, policy',
      'image/svg+xml: application/octet-stream, policy',
    ].join('; '));
  }));

  it('opens https links and new windows in the browser, never in the view', checked(async () => {
    await click('#https-link');
    await click('#blank-link');
    await session.waitFor('two launches', async () => (await launches()).length === 2);
    assert.deepEqual(await launches(), ['https://example.org/', 'https://example.org/new-window']);
    assert.equal(await session.url(), testPage);
  }));

  it('opens nothing the user did not ask for, nor addresses with user information', checked(async () => {
    await session.execute(`location.href = 'https://example.org/by-script'`);
    await session.execute(`window.open('https://example.org/popup-by-script')`);
    await session.execute(`document.getElementById('https-link').click()`);
    await session.execute(`
      const refresh = document.createElement('meta');
      refresh.httpEquiv = 'refresh';
      refresh.content = '0;url=https://example.org/by-refresh';
      document.head.append(refresh);`);
    await click('#userinfo-link');
    await settle();
    assert.deepEqual(await launches(), ['https://example.org/', 'https://example.org/new-window']);
    assert.equal(await session.url(), testPage);
  }));

  it('does nothing for script and file links', checked(async () => {
    await click('#js-link');
    await click('#file-link');
    await settle();
    assert.equal(await session.url(), testPage);
    assert.equal(await session.title(), 'Host test');
    assert.equal((await launches()).length, 2);
  }));

  it('saves a download of the page into the download folder, readable by the user only', checked(async () => {
    await click('#download');
    const file = path.join(env.HOME, 'Downloads', 'notes.txt');
    // The file appears complete, under its own name, private to the user.
    await waitUntil('the downloaded file', async () => (await stat(file)).isFile());
    assert.equal(await readFile(file, 'utf8'), 'saved by the page\n');
    assert.equal((await stat(file)).mode & 0o777, 0o600);
    assert.deepEqual(await readdir(path.dirname(file)), ['notes.txt'], 'no staging folder is left');
  }));

  it('saves only the downloads the page makes itself', checked(async () => {
    await click('#download-app-file');
    await click('#download');
    const folder = path.join(env.HOME, 'Downloads');
    await waitUntil('the second export', async () => (await readdir(folder)).includes('notes (1).txt'));
    await settle();
    assert.deepEqual((await readdir(folder)).sort(), ['notes (1).txt', 'notes.txt']);
  }));

  it('hands a chosen file to the page', checked(async () => {
    const file = path.join(work, 'chosen.txt');
    await writeFile(file, 'chosen content\n');
    await (await session.find('#file-input')).sendKeys(file);
    await session.waitForText('#file-result', 'chosen.txt:chosen content');
  }));

  it('connects a reloaded page in a new session', checked(async () => {
    const before = await connectedSession();
    await session.refresh();
    const after = await session.waitFor('a new session', async () => {
      const current = await connectedSession();
      return current !== before && current;
    });
    assert.match(after, /^[0-9a-f]{32}$/);
  }));

  // Last: WebKitWebDriver ends its session when the page's web process ends, so the new page
  // (the start page again, with the root component) is seen through the fixture's event log.
  it('re-creates the page after its web process ended', checked(async () => {
    const current = await connectedSession();
    assert.ok((await events()).includes(`connected ${current} ${testPage}`));
    const before = (await events()).length;
    await click('#crash');
    await waitUntil('the root component rendered on a new page', async () => {
      const added = (await events()).slice(before);
      return added.some((line) => {
        const [event, session] = line.split(' ');
        return event === 'rendered' && added.includes(`connected ${session} ${hostPage}`);
      });
    }, 20000);
  }));
});
