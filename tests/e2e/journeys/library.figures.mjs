// Figures of opening large documents in the real client, for docs/performance.md (not a test:
// run it through run-e2e.sh by hand, see there). Documents made on the fly by the dev server
// (ids 9000 + size in MB) are listed as resources so that they are cached like any other.
//   - 200 MB download: throughput until the bytes are in, and the client process's peak memory
//     above its level before, as a multiple of the document;
//   - 50 MB from the offline cache: citation → first page painted;
//   - 50 MB and 100 MB: bytes handed to the page → first page painted;
//   - the web process's memory with the 100 MB document open, as a multiple of the document.
import { readdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { it } from 'node:test';

import { clientFolders, devServer } from '../client.mjs';
import { largeResource, ViewerClient } from './libraryHelpers.mjs';

const MB = 1 << 20;
const SIZES = [50, 100, 200];

async function processesNamed(name) {
  const found = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = await readFile(`/proc/${entry}/stat`, 'utf8').catch(() => '');
    const match = /^\d+ \((.*)\) /.exec(stat);
    if (match && match[1] === name) found.push(Number(entry));
  }
  return found;
}

// Processes of this run called `name`: those whose cache folder is the run's.
async function ownProcesses(name) {
  const own = [];
  for (const pid of await processesNamed(name)) {
    const environment = await readFile(`/proc/${pid}/environ`, 'utf8').catch(() => '');
    if (environment.split('\0').includes(`XDG_CACHE_HOME=${clientFolders.cache}`)) own.push(pid);
  }
  return own;
}

async function clientProcess() {
  const [pid] = await ownProcesses('velmora');
  if (!pid) throw new Error('the client process was not found');
  return pid;
}

async function statusKb(pid, field) {
  const status = await readFile(`/proc/${pid}/status`, 'utf8');
  return Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(status)[1]);
}

async function webProcessKb() {
  let total = 0;
  for (const pid of await ownProcesses('WebKitWebProces')) total += await statusKb(pid, 'VmRSS');
  return total;
}

async function openAndTime(client, mb) {
  return client.execute(
    `const [id, version] = args;
     window.figureStart = performance.now();
     await velmora.chat.engagement.openCitationInViewer(id, version, 1, null, 'Large');
     return window.figureStart;`,
    9000 + mb,
    90000 + mb,
  );
}

async function waitForLabel(client, text, timeoutMs) {
  await client.session.waitFor(`the label "${text}"`, async () =>
    (await client.execute('return document.querySelector(".resource-viewer__loading-label")?.textContent ?? "";')) === text,
  timeoutMs);
}

// The document opened after `since` (performance.now() in the page) once its first page is painted.
async function waitForShown(client, since, timeoutMs = 300000) {
  return client.waitForViewer(
    'the document shown',
    (s) => s.pageCount === 1 && s.openedAt > since && s.firstPaintAt !== null,
    timeoutMs,
  );
}

async function cachedCount() {
  const folder = path.join(clientFolders.cache, 'velmora', 'offline-documents', 'documents');
  return (await readdir(folder).catch(() => [])).filter((name) => name.endsWith('.enc')).length;
}

it('measures large documents in the viewer', { timeout: 900000 }, async () => {
  const client = await ViewerClient.startSignedIn();
  await devServer.force('GET /api/v1/content/resources', {
    status: 200,
    body: JSON.stringify(SIZES.map(largeResource)),
    contentType: 'application/json',
    times: 1000,
  });
  const clientPid = await clientProcess();
  const lines = [];

  // 200 MB download: the peak is measured from a reset high-water mark.
  await writeFile(`/proc/${clientPid}/clear_refs`, '5');
  const before = await statusKb(clientPid, 'VmRSS');
  const started = performance.now();
  const clicked = await openAndTime(client, 200);
  await waitForLabel(client, 'Opening document…', 600000);
  const downloadMs = performance.now() - started;
  await waitForShown(client, clicked);
  await client.session.waitFor('the 200 MB copy cached', async () => (await cachedCount()) === 1, 600000);
  const peak = await statusKb(clientPid, 'VmHWM');
  lines.push(`200 MB download: ${Math.round(downloadMs)} ms, ${(200 / (downloadMs / 1000)).toFixed(1)} MB/s`);
  lines.push(`200 MB download: client peak ${Math.round((peak - before) / 1024)} MB above before = ${((peak - before) * 1024 / (200 * MB)).toFixed(2)} x the document`);

  for (const mb of [50, 100]) {
    await client.follow('/');
    await client.waitForElement('[data-scope=chat]');
    const cached = await cachedCount();
    const clicked = await openAndTime(client, mb);
    const shown = await waitForShown(client, clicked);
    lines.push(`${mb} MB: bytes handed to the page → first page painted ${Math.round(shown.firstPaintAt - shown.openedAt)} ms`);
    await client.session.waitFor(`the ${mb} MB copy cached`, async () => (await cachedCount()) === cached + 1, 600000);
    if (mb === 100) {
      const web = await webProcessKb();
      lines.push(`100 MB open: web process ${Math.round(web / 1024)} MB = ${((web * 1024) / (100 * MB)).toFixed(2)} x the document`);
    }
  }

  // 50 MB again, now from the offline cache: citation → first page painted.
  const times = [];
  for (let i = 0; i < 3; i += 1) {
    await client.follow('/');
    await client.waitForElement('[data-scope=chat]');
    const t0 = await openAndTime(client, 50);
    const shown = await waitForShown(client, t0);
    times.push(shown.firstPaintAt - t0);
  }
  times.sort((a, b) => a - b);
  lines.push(`50 MB from the cache: citation → first page painted ${Math.round(times[1])} ms (median of 3; ${times.map(Math.round).join(', ')})`);

  await client.quit();
  const report = `${lines.join('\n')}\n`;
  console.log(report);
  await writeFile(path.resolve('e2e-artifacts', 'library-figures.txt'), report).catch(() => {});
});
