// The display themes in the real client: a dark theme chosen in the chat settings is there from
// the first paint after a restart (the page served with it, the window's background dark, the
// window's GTK chrome dark), the default theme follows the desktop's colour scheme from a
// stand-in settings portal while the client runs, and a theme the page kept in its web storage
// before moves to the preferences file.
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { afterEach, beforeEach, describe, it } from 'node:test';

import {
  clearFirstPaintStamps, clientFolders, devServer, readFirstPaintStamps, readPreferences, startClient,
  startSettingsPortal, waitForElement, windowThemeVariant, writePreferences,
} from '../client.mjs';
import { decodePng } from '../png.mjs';
import { clearKeyring, seedSession } from './memberSession.mjs';

const THEME_KEY = 'Velmora.Theme';
const DARK_BACKGROUND = [0x22, 0x22, 0x26];

let session;
let portal;

beforeEach(async () => {
  await devServer.reset();
  await clearKeyring();
  await clearFirstPaintStamps();
});

afterEach(async () => {
  await session?.quit().catch(() => {});
  session = undefined;
  await portal?.stop();
  portal = undefined;
});

const rootTheme = () => session.execute('return document.documentElement.getAttribute("data-theme")');
const prefersDark = () => session.execute('return matchMedia("(prefers-color-scheme: dark)").matches');

async function waitForPrefersDark(expected) {
  await session.waitFor(`prefers-color-scheme ${expected ? 'dark' : 'light'}`,
    async () => (await prefersDark()) === expected);
}

async function waitForVariant(expected) {
  await session.waitFor(`the window's theme variant ${expected}`,
    async () => (await windowThemeVariant()) === expected);
}

// The colour the window shows where the page draws no content: the page's window background,
// its content hidden (the CSP allows styles set through the CSSOM). The view's own background
// under the page, which shows before the load, is checked by the host's view test: once a page
// with a colour scheme has loaded, WebKit paints a canvas of its own under it.
async function windowBackground() {
  await session.execute(`document.body.style.setProperty('visibility', 'hidden', 'important');`);
  const screenshot = decodePng(await session.screenshot());
  return screenshot.pixel(Math.floor(screenshot.width / 2), Math.floor(screenshot.height / 2));
}

describe('a dark theme chosen in the chat settings', () => {
  it('is kept and there from the first paint after a restart', async () => {
    await seedSession('member');
    session = await startClient();
    // The start page has settled once its trending questions are in (they move the input box).
    await waitForElement(session, '.chat-trending__list');
    await (await waitForElement(session, '.chat-input__settings')).click();
    // The dialog is open and has read the member's settings: its buttons are drawn.
    await session.waitFor('the chat settings', () => session.execute(`
      const dialog = document.querySelector('#chat-settings-modal');
      return dialog.open && !dialog.querySelector('.chat-settings__loading');`));
    await (await session.find('#chat-settings-modal .chat-settings__theme[data-theme="dark"]')).click();
    await session.waitFor('the dark theme kept', async () =>
      (await readPreferences())?.[THEME_KEY] === 'dark');
    assert.equal(await rootTheme(), 'dark', 'applied at once');
    await waitForVariant('dark');
    await waitForPrefersDark(true);
    await session.quit();

    await clearFirstPaintStamps();
    session = await startClient();
    await session.waitFor('the first paint', async () =>
      (await readFirstPaintStamps()).some(([event]) => event === 'first-paint'));
    const [served, attribute] = await session.execute(`
      return fetch(location.origin + '/').then((response) => response.text())
        .then((html) => [/<html[^>]*>/.exec(html)[0], document.documentElement.getAttribute('data-theme')]);`);
    assert.match(served, /data-theme="dark"/, 'the host serves the page with the theme');
    assert.equal(attribute, 'dark');
    assert.equal(await windowThemeVariant(), 'dark');
    const background = await windowBackground();
    for (const [index, channel] of background.entries()) {
      assert.ok(Math.abs(channel - DARK_BACKGROUND[index]) <= 2, `the window's background ${background}`);
    }
  });
});

describe('the default theme', () => {
  it('follows the desktop while the client runs; a chosen theme does not', async () => {
    portal = await startSettingsPortal(2);
    await writePreferences({});
    session = await startClient();
    await waitForElement(session, 'form.login-form');
    assert.equal(await rootTheme(), null, 'no theme chosen: the default');
    await waitForPrefersDark(false);
    assert.equal(await windowThemeVariant(), null);

    await portal.set(1);
    await waitForPrefersDark(true);
    await waitForVariant('dark');

    // The page's apply function, as the settings screens call it: light whatever the desktop says.
    await session.execute('return velmora.answers.applyTheme("light")');
    await waitForPrefersDark(false);
    await waitForVariant(null);
    await session.execute('return velmora.answers.applyTheme("system")');
    await waitForPrefersDark(true);
    await portal.set(0);
    await waitForPrefersDark(false);
    assert.equal((await readPreferences())[THEME_KEY], 'system');
  });
});

// Whether WebKit has written `key` of the page's local storage to disk (its SQLite files in the
// client's data folder): it commits a little after the page's write, and a client quit before
// that would lose it.
async function onDisk(key) {
  const folder = path.join(clientFolders.data, 'velmora', 'localstorage');
  const files = await readdir(folder).catch(() => []);
  const contents = await Promise.all(files.map((file) => readFile(path.join(folder, file)).catch(() => Buffer.alloc(0))));
  return contents.some((content) => content.includes(key));
}

describe('a theme the page kept in its web storage', () => {
  it('moves to the preferences file at the next start', async () => {
    await writePreferences({});
    session = await startClient();
    await waitForElement(session, 'form.login-form');
    await session.execute(`localStorage.setItem('${THEME_KEY}', 'dark')`);
    await session.waitFor('the page\'s storage on disk', () => onDisk(THEME_KEY));
    await session.quit();

    session = await startClient();
    await session.waitFor('the moved theme', async () => (await rootTheme()) === 'dark');
    await waitForPrefersDark(true);
    assert.equal((await readPreferences())[THEME_KEY], 'dark');
    assert.equal(await session.execute(`return localStorage.getItem('${THEME_KEY}')`), null);
  });
});
