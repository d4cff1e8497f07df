// Large documents, for docs/performance.md. A benchmark, not a test: run it with
// bench/client/run.sh document (with BEFORE=<client binary> it measures that build first, in the
// same run). Documents the dev server makes on the fly (ids 9000 + size in
// MB) are listed as resources, so the client caches them like any other.
//   - a citation into the 50 MB document, from the offline cache, to its cited page painted in
//     the viewer; against a bare page with the same pdf.js build (the one the client's page
//     loaded) that shows the same page from the same bytes already in memory: getDocument, the
//     page drawn on a canvas at the viewer's scale, the paint after it. RUNS of each,
//     alternating, after a warm-up; medians;
//   - the web process's memory with the 100 MB document open, above its memory on the chat
//     before, at the first paint and after SETTLE_MS, as a multiple of the document.
import { readFile, readdir } from 'node:fs/promises';
import path from 'node:path';
import { it } from 'node:test';

import { clientFolders, devServer, startClient } from '../../tests/e2e/client.mjs';
import { clearKeyring, largeResource, seedMemberSession, ViewerClient } from '../../tests/e2e/journeys/libraryHelpers.mjs';
import { measureBuilds, median, ownProcesses, pssKb } from './processes.mjs';

const MB = 1 << 20;
const RUNS = 5;
const SETTLE_MS = 5000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function webProcessKb() {
  let rss = 0;
  let pss = 0;
  for (const pid of await ownProcesses('WebKitWebProces', clientFolders.cache)) {
    const status = await readFile(`/proc/${pid}/status`, 'utf8');
    rss += Number(/^VmRSS:\s+(\d+) kB/m.exec(status)[1]);
    pss += await pssKb(pid);
  }
  return { rss, pss };
}

async function cachedCount() {
  const folder = path.join(clientFolders.cache, 'velmora', 'offline-documents', 'documents');
  return (await readdir(folder).catch(() => [])).filter((name) => name.endsWith('.enc')).length;
}

// What an answer's citation does, timed from the call in the page.
function openCitation(client, mb) {
  return client.execute(
    `const [id, version] = args;
     window.viewerLines = [];
     if (!window.viewerLog) {
       window.viewerLog = console.log;
       console.log = (...a) => { window.viewerLines.push([performance.now(), String(a[0]).slice(0, 30)]); window.viewerLog(...a); };
     }
     const started = performance.now();
     window.viewerStarted = started;
     await velmora.chat.engagement.openCitationInViewer(id, version, 1, null, 'Large');
     return started;`,
    9000 + mb,
    90000 + mb,
  );
}

async function shownAfter(client, since) {
  return client.waitForViewer('the document shown',
    (s) => s.pageCount === 1 && s.openedAt > since && s.firstPaintAt !== null, 300000);
}

async function backToChat(client) {
  await client.follow('/');
  await client.waitForElement('[data-scope=chat]');
}

// The bare page: the bytes (fetched once, untimed) shown by the page's pdf.js on a canvas.
async function fetchTwinBytes(client, mb, token) {
  await client.execute(
    `const [address, token] = args;
     const response = await fetch(address, { headers: { Authorization: 'Bearer ' + token } });
     window.twinBytes = await response.arrayBuffer();
     return window.twinBytes.byteLength;`,
    new URL(`api/v1/content/document?Id=${9000 + mb}&Page=1&ResourceVersionId=${90000 + mb}`, devServer.address).href,
    token,
  );
}

function twinRun(client, scale) {
  return client.execute(
    `const [scale] = args;
     const data = new Uint8Array(window.twinBytes.slice(0));
     const canvas = document.createElement('canvas');
     Object.assign(canvas.style, { position: 'fixed', left: '0', top: '0', zIndex: '1000' });
     document.body.append(canvas);
     const painted = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
     const started = performance.now();
     const pdf = await pdfjsLib.getDocument({ data, isEvalSupported: false, enableXfa: false }).promise;
     const page = await pdf.getPage(1);
     const viewport = page.getViewport({ scale });
     canvas.width = Math.floor(viewport.width);
     canvas.height = Math.floor(viewport.height);
     await page.render({ canvasContext: canvas.getContext('2d'), viewport }).promise;
     await painted();
     const ms = performance.now() - started;
     await pdf.destroy();
     canvas.remove();
     return ms;`,
    scale,
  );
}

// One client build: the 100 MB document's memory, then the 50 MB citation against the bare page.
async function measureBuild(binary, label, lines) {
  await devServer.reset();
  await clearKeyring();
  await seedMemberSession();
  const client = new ViewerClient(await startClient({ binary }));
  await client.waitForElement('[data-scope=chat]');
  await devServer.force('GET /api/v1/content/resources', {
    status: 200,
    body: JSON.stringify([50, 100].map(largeResource)),
    contentType: 'application/json',
    times: 1000,
  });
  const say = (line) => lines.push(`${label}: ${line}`);
  const cachedBefore = await cachedCount();

  // The 100 MB document: the web process before and with it open (downloaded, then cached).
  const before = await webProcessKb();
  const shown100 = await shownAfter(client, await openCitation(client, 100));
  const atPaint = await webProcessKb();
  await sleep(SETTLE_MS);
  const settled = await webProcessKb();
  await client.session.waitFor('the 100 MB copy cached', async () => (await cachedCount()) === cachedBefore + 1, 600000);
  const times = (kb) => ((kb * 1024) / (100 * MB)).toFixed(2);
  say(`100 MB open: bytes handed to the page → first page painted ${Math.round(shown100.firstPaintAt - shown100.openedAt)} ms`);
  say(`100 MB open, web process above the chat before: RSS ${times(atPaint.rss - before.rss)} x at the first paint, ` +
    `${times(settled.rss - before.rss)} x after ${SETTLE_MS} ms; PSS ${times(atPaint.pss - before.pss)} x, ` +
    `${times(settled.pss - before.pss)} x (before: RSS ${Math.round(before.rss / 1024)} MiB)`);

  // The 50 MB document, cached once, then from the cache against the bare page.
  await backToChat(client);
  await shownAfter(client, await openCitation(client, 50));
  await client.session.waitFor('the 50 MB copy cached', async () => (await cachedCount()) === cachedBefore + 2, 600000);
  const scale = (await client.viewerState()).scale ?? 1;
  const issued = await devServer.session('member');
  await fetchTwinBytes(client, 50, issued.accessToken);
  const clientTimes = [];
  const twinTimes = [];
  const handOver = [];
  for (let i = 0; i <= RUNS; i += 1) {
    const asClient = async () => {
      await backToChat(client);
      const started = await openCitation(client, 50);
      const shown = await shownAfter(client, started);
      handOver.push(shown.openedAt - started);
      if (process.env.DOCUMENT_STEPS) console.log(JSON.stringify(await client.execute(
        'return window.viewerLines.map(([t, l]) => [Math.round(t - window.viewerStarted), l]);')));
      return shown.firstPaintAt - started;
    };
    const asTwin = () => twinRun(client, scale);
    const [a, b] = i % 2 === 0 ? [await asClient(), await asTwin()] : [await asTwin(), await asClient()];
    if (i === 0) continue;
    clientTimes.push(i % 2 === 0 ? a : b);
    twinTimes.push(i % 2 === 0 ? b : a);
  }
  await client.quit();
  const ratio = median(clientTimes) / median(twinTimes);
  say(`50 MB from the cache: citation → cited page painted ${Math.round(median(clientTimes))} ms ` +
    `(${clientTimes.map(Math.round).join(', ')}); bare pdf.js page from the bytes in memory ` +
    `${Math.round(median(twinTimes))} ms (${twinTimes.map(Math.round).join(', ')}); ratio ${ratio.toFixed(2)}`);
  say(`50 MB from the cache: citation → the bytes in the page's viewer ${Math.round(median(handOver.slice(1)))} ms ` +
    `(${handOver.slice(1).map(Math.round).join(', ')})`);
}

it('measures large documents against a bare pdf.js page', { timeout: 3600000 }, async () => {
  await measureBuilds('document.txt', measureBuild);
});
