// The document viewer in the real client: a citation opens the document at its page with the
// phrase highlighted (a screenshot is kept), the toolbar's find, zoom, outline and full screen
// work, and the page the member moved to is remembered across a restart.
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { readPreferences } from '../client.mjs';
import { ViewerClient } from './libraryHelpers.mjs';

const ARTIFACTS = path.resolve('e2e-artifacts');
let client;

before(async () => {
  client = await ViewerClient.startSignedIn();
});

after(async () => {
  await client?.quit();
});

describe('the viewer opened from a citation', () => {
  it('shows the cited page with the phrase highlighted', async () => {
    await client.openCitation(101, 1101, 3, '“Adjust the dose when creatinine clearance falls”', 'Renal Dosing Handbook');
    const state = await client.waitForViewer('the highlighted phrase', (s) => s.page === 3 && s.highlighted > 0);
    assert.equal(state.search.page, 3);
    assert.equal(state.search.total, 1);
    await client.waitForElement('.resource-viewer__match-next');
    await client.session.waitFor('the loading card to go', () =>
      client.execute('return document.querySelector(".resource-viewer__loading") === null;'));
    assert.equal(await client.execute('return document.querySelector(".resource-viewer__page-label").textContent;'), 'Page 3 of 5');
    await mkdir(ARTIFACTS, { recursive: true });
    await writeFile(path.join(ARTIFACTS, 'viewer-cited-page.png'), Buffer.from(await client.session.screenshot(), 'base64'));
  });

  it('finds with the search box and steps to the next and previous hit', async () => {
    const box = await client.waitForElement('#velmora-document-search');
    await box.clear();
    await box.sendKeys('dose\uE007');
    await client.waitForViewer('four hits', (s) => s.search.query === 'dose' && s.search.total === 4);
    const first = (await client.viewerState()).search.current;
    await client.click('.resource-viewer__match-next');
    await client.waitForViewer('the next hit', (s) => s.search.current === first + 1);
    await client.click('.resource-viewer__match-previous');
    await client.waitForViewer('the previous hit', (s) => s.search.current === first);
  });

  it('zooms with the buttons and the selector', async () => {
    const start = (await client.viewerState()).scale;
    await client.click('.resource-viewer__zoom[title="Zoom in"]');
    const larger = await client.waitForViewer('a larger zoom', (s) => s.scale > start);
    await client.click('.resource-viewer__zoom[title="Zoom out"]');
    await client.waitForViewer('a smaller zoom', (s) => s.scale < larger.scale);
    await client.execute(
      `const select = document.getElementById('velmora-document-zoom');
       select.value = '2';
       select.dispatchEvent(new Event('change', { bubbles: true }));`);
    await client.waitForViewer('zoom 200%', (s) => Math.abs(s.scale - 2) < 0.001);
  });

  it('follows the outline', async () => {
    await client.click('.resource-viewer__outline');
    await client.waitForViewer('the outline panel', (s) => s.outlineShown && s.outlineItems === 5);
    await client.execute('document.querySelectorAll(".document-outline__item")[1].click();');
    await client.waitForViewer('page 2 from the outline', (s) => s.page === 2);
    await client.session.waitFor('the page label', async () =>
      (await client.execute('return document.querySelector(".resource-viewer__page-label").textContent;')) === 'Page 2 of 5');
    await client.click('.resource-viewer__outline');
    await client.waitForViewer('the outline hidden', (s) => !s.outlineShown);
  });

  it('enters and leaves full screen', async () => {
    await client.click('#velmora-document-fullscreen');
    await client.waitForViewer('full screen', (s) => s.fullscreen);
    await client.click('#velmora-document-fullscreen');
    await client.waitForViewer('back from full screen', (s) => !s.fullscreen);
  });

  it('remembers the page moved to across a restart', async () => {
    const box = await client.waitForElement('.resource-viewer__page-input');
    await box.clear();
    await box.sendKeys('4\uE007');
    await client.waitForViewer('page 4', (s) => s.page === 4);
    await client.session.waitFor('the page box', async () => (await box.property('value')) === '4');
    // The shown page is saved once the paging pauses (or when the viewer goes); quitting the
    // WebDriver session kills the client, so the test waits for the save.
    await client.session.waitFor('the page saved', async () => {
      const state = (await readPreferences())?.['Velmora.UiState'];
      return state !== undefined && JSON.parse(state).OpenResourcePageNumber === 4;
    });
    await client.quit();

    client = await ViewerClient.start();
    await client.follow('/view-resource');
    await client.waitForViewer('the open resource at page 4', (s) => s.pageCount === 5 && s.page === 4);
  });
});
