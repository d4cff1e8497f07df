// The PDF viewer's page functions in the real view on the dev server's sample documents: page
// count and stepping within bounds, find hits on the known pages (plain text, never a pattern),
// the outline present and absent, zoom and the hand tool.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { devServer, startClient } from './client.mjs';

let session;
const documents = {};

async function sampleDocument(id, accessToken) {
  const response = await fetch(new URL(`api/v1/content/document?Id=${id}`, devServer.address), {
    headers: { Authorization: `Bearer ${accessToken}` },
  });
  assert.equal(response.status, 200);
  return Buffer.from(await response.arrayBuffer()).toString('base64');
}

// Runs `body` (an async function's text) in the page with the viewer frame on it; its result.
function inPage(body, ...args) {
  return session.execute(`return (async (...args) => { ${body} })(...arguments);`, args);
}

async function viewerState() {
  return inPage('return velmora.library.viewerState();');
}

async function waitForState(what, test) {
  return session.waitFor(what, async () => {
    const state = await viewerState();
    return test(state) ? state : null;
  });
}

async function open(id, params) {
  await inPage(
    `const [data, params] = args;
     const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
     window.viewerReports = [];
     await velmora.library.loadDocument(bytes, params);`,
    documents[id],
    params,
  );
}

async function reports() {
  return inPage('return window.viewerReports;');
}

before(async () => {
  const { accessToken } = await devServer.session('member');
  for (const id of [101, 102]) documents[id] = await sampleDocument(id, accessToken);
  session = await startClient();
  await session.waitForText('#count', '0');
  await inPage(`
    const frame = document.createElement('div');
    frame.id = 'velmora-document-frame';
    frame.dataset.scope = 'resource-viewer';
    frame.style.cssText = 'position: fixed; inset: 0; display: flex; flex-direction: column;';
    const zoom = document.createElement('select');
    zoom.id = 'velmora-document-zoom';
    for (const value of ['page-fit', 'auto', '1', '2']) zoom.add(new Option(value, value));
    const surface = document.createElement('div');
    surface.id = 'velmora-document-surface';
    surface.className = 'resource-viewer__surface';
    surface.style.cssText = 'position: relative; flex: 1;';
    frame.append(zoom, surface);
    document.body.append(frame);
    window.viewerReports = [];
    velmora.library.registerViewer({
      invokeMethodAsync: async (method, ...values) => { window.viewerReports.push([method, ...values]); },
    });`);
});

after(async () => {
  await session?.quit().catch(() => {});
});

describe('the PDF viewer on a document with an outline', () => {
  it('opens at the cited page with the phrase found there and reports page and outline', async () => {
    await open(101, 'page=3&search=Adjust%20the%20dose');
    const state = await waitForState('the phrase highlighted', (s) => s.highlighted > 0 && s.search.total > 0);
    assert.equal(state.pageCount, 5);
    assert.equal(state.page, 3);
    assert.equal(state.search.page, 3, 'the match on the cited page');
    const reported = await reports();
    assert.deepEqual(reported[0], ['OnPageInfoChanged', 3, 5]);
    assert.ok(reported.some(([method, value]) => method === 'OnOutlineLoaded' && value === true));
  });

  it('steps through pages within the bounds and reports each change', async () => {
    const cases = [
      ['goToPage(99)', 5],
      ['nextPage()', 5],
      ['goToPage(0)', 1],
      ['previousPage()', 1],
      ['nextPage()', 2],
      ['goToPage(4)', 4],
    ];
    for (const [call, page] of cases) {
      await inPage(`velmora.library.${call};`);
      await waitForState(`page ${page} after ${call}`, (s) => s.page === page);
    }
    assert.deepEqual((await reports()).at(-1), ['OnPageInfoChanged', 4, 5]);
  });

  it('finds every hit of a word and steps through them; the text is never a pattern', async () => {
    await inPage('velmora.library.goToPage(1); velmora.library.search("dose");');
    let state = await waitForState('four hits of "dose"', (s) => s.search.total === 4);
    assert.equal(state.search.current, 1);
    await inPage('velmora.library.nextMatch(); velmora.library.nextMatch();');
    state = await waitForState('the third hit', (s) => s.search.current === 3);
    assert.equal(state.search.page, 3);
    await inPage('velmora.library.previousMatch();');
    await waitForState('back to the second hit', (s) => s.search.current === 2);

    for (const text of ['.*', 'dose|Dialysis', '<b>dose</b>']) {
      await inPage(`velmora.library.search(${JSON.stringify(text)});`);
      state = await waitForState(`the search for ${text} to end`, (s) => s.search.query === text && !s.search.pending);
      assert.equal(state.search.total, 0, text);
    }
    assert.equal(await inPage('return document.querySelectorAll("#velmora-document-surface b").length;'), 0);
    await inPage('velmora.library.clearSearch();');
    await waitForState('no highlight', (s) => s.highlighted === 0);
  });

  it('builds the outline on request and follows its entries', async () => {
    await inPage('await velmora.library.loadOutline(); velmora.library.toggleOutline();');
    const state = await viewerState();
    assert.equal(state.outlineItems, 5);
    assert.equal(state.outlineShown, true);
    await inPage('document.querySelectorAll(".document-outline__item")[3].click();');
    await waitForState('page 4 from the outline', (s) => s.page === 4);
    await inPage('velmora.library.toggleOutline();');
    assert.equal((await viewerState()).outlineShown, false);
  });

  it('zooms in steps and to a chosen value, and switches to the hand tool', async () => {
    await inPage('velmora.library.setZoom("1");');
    await waitForState('zoom 1', (s) => Math.abs(s.scale - 1) < 0.001);
    await inPage('velmora.library.zoomIn();');
    const larger = await waitForState('a larger zoom', (s) => s.scale > 1);
    await inPage('velmora.library.zoomOut();');
    await waitForState('a smaller zoom', (s) => s.scale < larger.scale);
    await inPage('velmora.library.setZoom("2");');
    await waitForState('zoom 2', (s) => Math.abs(s.scale - 2) < 0.001);
    assert.equal(await inPage('return document.getElementById("velmora-document-zoom").value;'), '2');

    await inPage('velmora.library.setTool("hand");');
    assert.equal(await inPage('return document.querySelector(".document-pages").classList.contains("document-pages--hand");'), true);
    await inPage('velmora.library.setTool("text");');
  });
});

describe('the PDF viewer on a document without an outline', () => {
  it('reports no outline and builds an empty one; navigation moves within the shown document', async () => {
    await open(102, 'page=2');
    await waitForState('the second document', (s) => s.pageCount === 3 && s.page === 2);
    assert.ok((await reports()).some(([method, value]) => method === 'OnOutlineLoaded' && value === false));
    await inPage('await velmora.library.loadOutline();');
    assert.equal((await viewerState()).outlineItems, 0);
    await inPage('await velmora.library.navigateDocument("page=3&search=Paracetamol");');
    const state = await waitForState('the phrase on page 3', (s) => s.page === 3 && s.search.total === 1);
    assert.equal(state.search.page, 3);
  });
});
