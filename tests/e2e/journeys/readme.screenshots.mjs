// The README's screenshots of the main window, taken by scripts/screenshots: the sample member
// signed in, one question answered with its sources open, in the light and in the dark theme.
// Not a test of its own (the screens journey checks these screens); it writes into
// $VELMORA_SCREENSHOTS_DIR.
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, it } from 'node:test';

import { devServer, seedSession, startClient, waitForElement } from '../client.mjs';

const projectDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const names = JSON.parse(await readFile(path.join(projectDir, 'web/names.json'), 'utf8'));
const folder = process.env.VELMORA_SCREENSHOTS_DIR ?? path.join(projectDir, 'docs/screenshots');

let session;
after(async () => {
  await session?.quit().catch(() => {});
});

it('photographs the main window in light and dark', async () => {
  await devServer.reset();
  await seedSession('member');
  session = await startClient();
  const count = (selector) => session.execute('return document.querySelectorAll(arguments[0]).length', [selector]);
  await waitForElement(session, '.chat-trending__topic');
  await session.waitFor('the welcome revealed', async () => (await count('[class*="chat-reveal--hidden"]')) === 0);
  if (await count('.update-banner__close')) await (await session.find('.update-banner__close')).click();

  const shoot = async (name, theme) => {
    await session.execute(`${names.ScriptFunctions.ApplyTheme}(arguments[0])`, [theme]);
    await session.executeAsync('requestAnimationFrame(() => requestAnimationFrame(arguments[0]))');
    await writeFile(path.join(folder, name), await session.screenshot(), 'base64');
  };
  await shoot('start-light.png', 'light');

  await (await session.find('[data-scope="chat"] .chat-input__text')).sendKeys('What is the first-line treatment?\uE007');
  await waitForElement(session, '.answer-sources__toggle');
  await session.waitFor('the answer', async () => (await count('velmora-markdown[streaming="true"]')) === 0, 60000);
  await (await session.find('.answer-sources__toggle')).click();
  await waitForElement(session, '.answer-sources__list--open .chat-citation');
  // The question at the top of the transcript, the answer under it.
  await session.execute('document.querySelector(".user-bubble").scrollIntoView({ block: "start" })');
  await shoot('answer-light.png', 'light');
  await shoot('answer-dark.png', 'dark');
  await session.execute(`${names.ScriptFunctions.ApplyTheme}(arguments[0])`, ['system']);
});
