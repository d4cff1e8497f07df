// The document viewer in the real client: a citation opens the document at its page with the
// phrase highlighted (a screenshot is kept), the toolbar's find, zoom, outline and full screen
// work, the page the member moved to is remembered across a restart, and neither a window focus
// nor a change of language moves the viewer or overwrites the member's search, while the
// citation clicked again goes back to the cited page.
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { devServer, readPreferences } from '../client.mjs';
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

describe('the viewer while the window around it renders again', () => {
  const QUOTE = '“Adjust the dose when creatinine clearance falls”';
  const SPANISH_RESOURCES = 'Recursos';

  // The viewer's page, its search and the search box, with the menu's resources label, read in
  // one script call so that all come from one state of the page.
  const scene = () => client.execute(
    `const state = velmora.library.viewerState();
     return {
       page: state.page,
       query: state.search?.query ?? null,
       box: document.getElementById('velmora-document-search').value,
       resources: document.querySelector('.sidebar nav a[href="resources"] .nav-link__label')?.textContent ?? null,
     };`);

  it('keeps the page and the own search through a focus and a change of language; the citation again goes back', async () => {
    await client.openCitation(101, 1101, 3, QUOTE, 'Renal Dosing Handbook');
    await client.waitForViewer('the cited page', (s) => s.pageCount === 5 && s.page === 3 && s.highlighted > 0);
    // The member's own search, then another page.
    const searchBox = await client.waitForElement('#velmora-document-search');
    await searchBox.clear();
    await searchBox.sendKeys('dose\uE007');
    await client.waitForViewer('the own search', (s) => s.search.query === 'dose' && s.search.total === 4);
    const pageBox = await client.waitForElement('.resource-viewer__page-input');
    await pageBox.clear();
    await pageBox.sendKeys('4\uE007');
    await client.waitForViewer('page 4', (s) => s.page === 4);
    const before = await scene();
    assert.notEqual(before.resources, SPANISH_RESOURCES);

    // The member's language on the server changes; the window loses the focus and gets it back,
    // which redraws the window and takes the server's language.
    const issued = await devServer.session('member');
    const update = await fetch(new URL('api/v1/chat/settings/update', devServer.address), {
      method: 'POST',
      headers: { Authorization: `Bearer ${issued.accessToken}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ preferredLanguage: 'es' }),
    });
    assert.equal(update.status, 200);
    await client.execute('window.dispatchEvent(new Event("blur")); window.dispatchEvent(new Event("focus"));');
    await client.session.waitFor('the menu in Spanish', async () => (await scene()).resources === SPANISH_RESOURCES);
    // Two frames: whatever the redraws asked of the viewer has been drawn.
    await client.execute('await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));');
    assert.deepEqual(await scene(), { page: 4, query: 'dose', box: 'dose', resources: SPANISH_RESOURCES });

    await client.openCitation(101, 1101, 3, QUOTE, 'Renal Dosing Handbook');
    const back = await client.waitForViewer('the cited page again', (s) => s.page === 3 && s.search.query !== 'dose');
    assert.equal(back.search.page, 3);
    assert.match(await client.execute('return document.getElementById("velmora-document-search").value;'), /^Adjust the dose/);
  });
});
