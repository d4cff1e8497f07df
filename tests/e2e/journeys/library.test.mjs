// Opening a cited document in the real client: the download with its progress, the document in
// the viewer, the encrypted offline copy with its one index row, and the same citation opened
// from that copy while the server answers nothing.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, it } from 'node:test';

import { clientFolders, devServer } from '../client.mjs';
import { ViewerClient } from './libraryHelpers.mjs';

const run = promisify(execFile);
const CACHE = path.join(clientFolders.cache, 'velmora', 'offline-documents');
const DOCUMENT = 'GET /api/v1/content/document';
const SERVER_ROUTES = [DOCUMENT, 'GET /api/v1/content/resources'];

let client;

async function cachedFiles() {
  return (await readdir(path.join(CACHE, 'documents')).catch(() => [])).filter((name) => name.endsWith('.enc'));
}

async function indexRows() {
  const database = path.join(CACHE, 'index.db');
  const { stdout } = await run('sqlite3', ['-readonly', database, 'SELECT count(*) FROM PdfCache;']).catch(() => ({ stdout: '0' }));
  return Number(stdout.trim());
}

before(async () => {
  client = await ViewerClient.startSignedIn();
});

after(async () => {
  await client?.quit();
  await devServer.reset();
});

describe('a citation opened in the viewer', () => {
  it('downloads the document with progress, shows it and keeps one encrypted copy', async () => {
    await devServer.force(DOCUMENT, { chunkBytes: 256, chunkDelayMs: 40 });
    assert.equal(await client.openCitation(101, 1101, 3, 'Adjust the dose when creatinine clearance', 'Renal Dosing Handbook'), true);
    const label = await client.session.waitFor('a progress label', async () => {
      const text = await client.execute(
        'return document.querySelector(".resource-viewer__loading-label")?.textContent ?? null;');
      return text && /\d+%$/.test(text) ? text : null;
    });
    assert.match(label, /^Downloading document… \d+%$/);
    // The loading card covers the document only: every control of the toolbar is in reach.
    const covered = await client.execute(`
      return [...document.querySelectorAll('.resource-viewer__toolbar :is(button, input, select)')]
        .filter((control) => {
          const box = control.getBoundingClientRect();
          const top = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
          return !control.contains(top);
        })
        .map((control) => control.className || control.id);`);
    assert.deepEqual(covered, []);
    const state = await client.waitForViewer('the document at the cited page', (s) => s.pageCount === 5 && s.page === 3);
    assert.ok(state.search.query.startsWith('Adjust the dose'));
    await client.session.waitFor('the loading card to go', () =>
      client.execute('return document.querySelector(".resource-viewer__loading") === null;'));

    const files = await client.session.waitFor('the offline copy', async () => {
      const names = await cachedFiles();
      return names.length === 1 && (await indexRows()) === 1 ? names : null;
    });
    const stored = await readFile(path.join(CACHE, 'documents', files[0]));
    assert.notEqual(stored.subarray(0, 5).toString('latin1'), '%PDF-', 'kept encrypted');
    assert.equal((await devServer.requests())[DOCUMENT], 1);
  });

  it('opens the same citation from the offline copy while the server answers nothing', async () => {
    await client.follow('/');
    await client.waitForElement('[data-scope=chat]');
    for (const route of SERVER_ROUTES) await devServer.force(route, { status: 503, times: 100 });
    const before = (await devServer.requests())[DOCUMENT];
    await client.openCitation(101, 1101, 3, 'Adjust the dose when creatinine clearance', 'Renal Dosing Handbook');
    await client.waitForViewer('the cached document', (s) => s.pageCount === 5 && s.page === 3);
    assert.equal((await devServer.requests())[DOCUMENT], before, 'no download');
    assert.equal((await cachedFiles()).length, 1);
  });
});
