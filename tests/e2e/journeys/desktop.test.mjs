// The client on an ordinary Linux desktop: the login page in the desktop's language, from the
// environment alone; and a start at login whose window hides only to a status icon that the
// desktop's host shows, and comes back or quits from that icon's menu.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { afterEach, describe, it } from 'node:test';

import { startClient } from '../client.mjs';
import { clickStatusMenu, startStatusIconHost, stopProcesses, waitForWindow } from './desktopSession.mjs';

// The entries of the status icon's menu.
const MENU_SHOW = 1;
const MENU_QUIT = 4;

let session;
let started = [];

afterEach(async () => {
  await session?.quit().catch(() => {});
  session = undefined;
  await stopProcesses(started);
  started = [];
});

// The client started with the desktop's language variables as given (the others empty), through
// env(1): the web driver starts the program it is given with the driver's own environment.
function startInLanguage(variables) {
  const languages = { LANGUAGE: '', LC_ALL: '', LC_MESSAGES: '', LANG: '', ...variables };
  const assignments = Object.entries(languages).map(([name, value]) => `${name}=${value}`);
  return startClient({
    binary: '/usr/bin/env',
    args: [...assignments, process.env.VELMORA_E2E_CLIENT, '--automation'],
  });
}

// What the login form shows once drawn: its title, the button and the frame's direction, read in
// one script so that all three come from the same state of the page.
async function loginPage() {
  const read = () =>
    session.execute(`
      const title = document.querySelector('[data-scope=login] .login-title');
      const page = document.querySelector('.page');
      const submit = document.querySelector('.login-submit');
      if (!title || !page || !submit) return null;
      return {
        title: title.textContent,
        submit: submit.textContent.trim(),
        dir: page.getAttribute('dir'),
        direction: getComputedStyle(title).direction,
      };`);
  let shown = null;
  await session.waitFor('the login page', async () => (shown = await read()) !== null);
  return shown;
}

describe('the desktop language', () => {
  const cases = [
    {
      name: 'Spanish from LANG',
      variables: { LANG: 'es_ES.UTF-8' },
      expected: { title: 'Iniciar sesión', dir: 'ltr', direction: 'ltr' },
    },
    {
      name: 'Arabic, right to left, from the first usable entry of LANGUAGE',
      variables: { LANGUAGE: 'xx:ar_EG:es', LANG: 'en_US.UTF-8' },
      expected: { title: 'تسجيل الدخول', dir: 'rtl', direction: 'rtl' },
    },
  ];
  for (const { name, variables, expected } of cases) {
    it(`shows the login page in ${name}`, async () => {
      session = await startInLanguage(variables);
      const shown = await loginPage();
      assert.equal(shown.title, expected.title);
      assert.equal(shown.dir, expected.dir);
      assert.equal(shown.direction, expected.direction);
      assert.ok(shown.submit.length > 0);
    });
  }
});

describe('a start at login with a status icon', () => {
  it('hides once the host comes, and the icon menu shows the window and quits', async () => {
    await waitForWindow(null, 'no window of an earlier client', 10000);
    const client = spawn(process.env.VELMORA_E2E_CLIENT, ['--started-at-login'], { stdio: 'ignore' });
    started.push(client);
    const exited = new Promise((resolve) => client.on('exit', (code) => resolve(code)));
    await waitForWindow('IsViewable', 'the window to appear');

    // The desktop's status-icon host starts after the client: the window hides to its icon then.
    const host = await startStatusIconHost();
    started.push(host.child);
    const item = await host.item();
    await waitForWindow('IsUnMapped', 'the window to hide to the status icon');

    await clickStatusMenu(item, MENU_SHOW);
    await waitForWindow('IsViewable', 'the window to come back from the menu');
    await clickStatusMenu(item, MENU_QUIT);
    assert.equal(await exited, 0, 'the client quits from the menu');
  });
});
