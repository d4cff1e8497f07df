// What the screens build on, in the fixture's real window: in-app links and routes under the
// page's base, names the C++ side calls present in the loaded page, page modules imported by
// path, bundled assets, the style convention, the page's way to the browser, and the script call
// round trip (figures written to the artifacts and the test log for docs/performance.md).
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { clientFolders, startClient } from './client.mjs';

const env = process.env;
const names = JSON.parse(await readFile(new URL('../../web/names.json', import.meta.url), 'utf8'));
const launchLog = path.join(clientFolders.work, 'launches.log');

let session;

async function launches() {
  return (await readFile(launchLog, 'utf8').catch(() => '')).split('\n').filter(Boolean);
}

const route = () => session.execute(`return document.getElementById('route')?.textContent ?? null`);
const marker = () => session.execute(`return window.__velmoraE2eMarker ?? null`);
const setMarker = () => session.execute(`window.__velmoraE2eMarker = 'kept'`);

before(async () => {
  session = await startClient();
  await session.waitForText('#count', '0');
});

after(async () => {
  await session?.quit().catch(() => {});
});

describe('the names table', () => {
  it('names only script functions that exist in the loaded page', async () => {
    const functions = Object.values(names.ScriptFunctions);
    assert.ok(functions.length > 0);
    const missing = await session.execute(
      `return arguments[0].filter((name) => typeof name.split('.').reduce((v, p) => v?.[p], window) !== 'function')`,
      [functions],
    );
    assert.deepEqual(missing, []);
  });

  it('names page modules that load by path', async () => {
    const modules = Object.values(names.Modules);
    const loaded = await session.execute(
      `return Promise.all(arguments[0].map((path) => import(path).then(() => 'ok', (e) => path + ': ' + e)))`,
      [modules],
    );
    assert.deepEqual(loaded, modules.map(() => 'ok'));
  });

  it('serves the bundled pdf.js worker, character maps and standard fonts', async () => {
    const statuses = await session.execute(
      `return Promise.all(arguments[0].map((path) => fetch(path).then((r) => r.status)))`,
      [['/pdfjs/pdf.worker.min.mjs', '/pdfjs/cmaps/78-EUC-H.bcmap', '/pdfjs/standard_fonts/FoxitSerif.pfb', '/pdfjs/standard_fonts/LiberationSans-Regular.ttf']],
    );
    assert.deepEqual(statuses, [200, 200, 200, 200]);
  });
});

describe('navigation inside the app', () => {
  it('follows an in-app link without loading the page again', async () => {
    await setMarker();
    await (await session.find('#nested-link')).click();
    await session.waitFor('the nested route', async () => (await route()) === '/shelf/books');
    assert.equal(await session.url(), 'app://velmora/shelf/books');
    assert.equal(await marker(), 'kept', 'the page (and what it held) is still the same');
  });

  it('renders the page again when reloaded at a nested route', async () => {
    await session.refresh();
    await session.waitFor('the nested route after the reload', async () => (await route()) === '/shelf/books');
    assert.equal(await marker(), null, 'a new page');
    assert.equal(await session.execute(`return typeof window.velmora?.shell?.showDialog`), 'function');
  });

  it('still loads the page afresh for a forced load', async () => {
    await setMarker();
    await (await session.find('#force-load')).click();
    await session.waitFor('the forced route', async () => (await route()) === '/shelf/reloaded');
    await session.waitFor('a new page', async () => (await marker()) === null);
  });
});

describe('styles', () => {
  it('lays the example component out from the bundled sheet in either direction', async () => {
    const margins = () => session.execute(`const s = getComputedStyle(document.getElementById('direction-box'));
      return [s.marginLeft, s.marginRight, s.textAlign, document.querySelector('[data-scope]').dir]`);
    assert.deepEqual(await margins(), ['40px', '0px', 'start', 'ltr']);
    await (await session.find('#flip-direction')).click();
    await session.waitFor('right to left', async () => (await margins())[3] === 'rtl');
    assert.deepEqual(await margins(), ['0px', '40px', 'start', 'rtl']);
  });

  it('applies the style attribute of a component under a policy without inline styles', async () => {
    assert.equal(await session.execute(
      `return getComputedStyle(document.getElementById('component-styled')).color`), 'rgb(7, 8, 9)');
  });
});

describe('the page opening the browser', () => {
  it('opens the link the member clicks, and nothing a script asks for', async () => {
    const before = (await launches()).length;
    // What a script may try: no page function, no bridge message, no click of its own.
    const attempts = await session.execute(`
      const link = document.createElement('a');
      link.id = 'e2e-external-link';
      link.href = 'https://example.org/clicked';
      link.target = '_blank';
      link.textContent = 'an outside link';
      document.body.prepend(link);
      const scripted = document.createElement('a');
      scripted.href = 'https://example.org/by-script';
      scripted.target = '_blank';
      document.body.append(scripted);
      scripted.click();
      scripted.remove();
      const bridge = window.webkit.messageHandlers.velmora
        .postMessage('shell.openExternal\\n"https://example.org/by-bridge"')
        .then(() => 'answered', () => 'refused');
      return Promise.all([typeof velmora.shell.openExternal, bridge]);`);
    assert.deepEqual(attempts, ['undefined', 'refused']);
    await (await session.find('#e2e-external-link')).click();
    await session.waitFor('the launch', async () => (await launches()).length > before);
    assert.deepEqual((await launches()).slice(before), ['https://example.org/clicked']);
    await session.execute(`document.getElementById('e2e-external-link').remove()`);
  });
});

describe('script calls', () => {
  it('measures the awaited call round trip and the awaited callback rate', async () => {
    await (await session.find('#measure-round-trips')).click();
    const rate = await session.waitFor('the figures', async () => {
      const text = await (await session.find('#callback-rate')).text();
      return text && text;
    }, 60000);
    const roundTrips = await (await session.find('#round-trips')).text();
    assert.match(roundTrips, /^median [0-9.]+ ms, p99 [0-9.]+ ms$/);
    assert.match(rate, /^[0-9.]+ callbacks\/s$/);
    const report = `awaited no-op script call: ${roundTrips}\nawaited callbacks: ${rate}\n`;
    console.log(report);
    await writeFile(path.join(env.VELMORA_E2E_ARTIFACTS, 'round-trips.txt'), report);
  });
});
