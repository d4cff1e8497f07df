// Steps of the answers journeys in the real client: a signed-in member's client, a question
// asked through the input box, and the answer's controls (its mode tabs, the study cards).
import { devServer, signedInJourney, startClient } from '../client.mjs';

export { devServer };

// Registers the journey hooks and answers the steps on the client they start.
export function answerJourney(hooks) {
  const client = {};
  signedInJourney(hooks, client);
  const session = () => client.session;

  const count = (selector) =>
    session().execute('return document.querySelectorAll(arguments[0]).length', [selector]);

  async function waitForCount(selector, expected, timeoutMs = 15000) {
    await session().waitFor(`${expected} of ${selector}`, async () => (await count(selector)) === expected, timeoutMs);
  }

  // Clicks the element once drawn; an element replaced by a render between the find and the
  // click is found again.
  async function click(selector) {
    await session().waitFor(selector, async () => {
      if ((await count(selector)) === 0) return false;
      try {
        await (await session().find(selector)).click();
        return true;
      } catch (error) {
        if (error.code === 'stale element reference') return false;
        throw error;
      }
    });
  }

  const textOf = (selector) =>
    session().execute('return document.querySelector(arguments[0])?.textContent ?? null', [selector]);

  async function waitForText(selector, expected) {
    await session().waitFor(`"${expected}" in ${selector}`, async () => (await textOf(selector)) === expected);
  }

  // Clicks the answer-mode tab with that label once it is enabled (a tab is disabled while a
  // transform loads, and the strip renders again when the mode changes).
  async function clickTab(label) {
    await session().waitFor(`the ${label} tab`, async () => {
      const found = await session().execute(
        `const tab = [...document.querySelectorAll('.answer-modes [role=tab]')]
           .find((t) => t.textContent.trim() === arguments[0] && !t.disabled);
         tab?.setAttribute('data-e2e-tab', '');
         return tab !== undefined;`, [label]);
      if (!found) return false;
      try {
        await (await session().find('[data-e2e-tab]')).click();
        return true;
      } catch {
        return false;
      } finally {
        await session().execute('document.querySelector("[data-e2e-tab]")?.removeAttribute("data-e2e-tab")');
      }
    });
  }

  // Turns the shown card and grades it.
  async function revealAndGrade(grade) {
    await click('.study-deck__stage .study-card__reveal');
    await session().waitFor('the answer face', async () =>
      (await count('.study-deck__stage .study-card--flipped')) === 1);
    await click(`.study-deck__stage .study-card__grade--${grade}`);
  }

  // Starts the client and asks through the input box.
  async function ask(question) {
    client.session = await startClient();
    await session().waitFor('the chat input', async () => (await count('.chat-input__text')) === 1, 30000);
    await (await session().find('.chat-input__text')).sendKeys(question);
    await (await session().find('.chat-input__send')).click();
    return session();
  }

  return { session, count, waitForCount, click, textOf, waitForText, clickTab, revealAndGrade, ask };
}
