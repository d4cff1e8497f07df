// The chat input in the real client: an attached image processed in the page and uploaded with
// the question, and dictation through the host's recorder (a generated tone on machines without a
// microphone, see run-e2e.sh), transcribed by the dev server.
import assert from 'node:assert/strict';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { clientFolders, devServer, signedInJourney, startClient, waitForElement } from '../client.mjs';

const TEXT_AREA = '[data-scope="chat"] .chat-input__text';
// The dev server's text for any recording that is MP4 audio.
const TRANSCRIBED = 'What is the usual adult dose of amoxicillin?';

// A 2 x 2 red PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==',
  'base64');

const client = {};
signedInJourney({ beforeEach, afterEach }, client);

describe('an attached image', () => {
  it('shows its preview, is uploaded at send time and goes with the question', async () => {
    const file = path.join(clientFolders.work, 'Holiday.PNG');
    await writeFile(file, PNG);
    const session = (client.session = await startClient());
    const input = await waitForElement(session, 'input[type=file]');
    // WebKit answers the file chooser of a view driven by WebDriver itself, with the files sendKeys
    // gives; the host's own chooser is driven in host_file_chooser_test.
    await session.execute('document.querySelector("input[type=file]").style.display = "block"');
    await input.sendKeys(file);
    await waitForElement(session, '.chat-attachment__preview[src^="data:image/jpeg"]');

    await (await session.find('[data-scope="chat"] .chat-input__text')).sendKeys('What is this rash?\uE007');
    const image = await waitForElement(session, '.user-bubble__image img');
    assert.match(await image.property('src'), /^https:\/\/images\.velmora\.test\/uploads\//);
    assert.equal(await session.execute('return document.querySelector(".chat-attachment")'), null);
    const requests = await devServer.requests();
    assert.equal(requests['POST /api/v1/images/upload'], 1);
    assert.equal(requests['POST /api/v1/chat/send'], 1);
  });
});

describe('dictation', () => {
  it('appends the transcription of a recording to the typed text', async () => {
    const session = (client.session = await startClient());
    const textOf = (selector) =>
      session.execute('const e = document.querySelector(arguments[0]); return e ? e.textContent : null;', [selector]);

    await (await waitForElement(session, TEXT_AREA)).sendKeys('Child:');
    await (await waitForElement(session, '.chat-input__voice')).click();
    await waitForElement(session, '.recording-overlay__done');
    await session.waitFor('a second of recording', async () => (await textOf('.recording-overlay__time')) === '00:01');
    await (await session.find('.recording-overlay__done')).click();

    await session.waitFor('the overlay to close', async () => (await textOf('.recording-overlay')) === null, 20000);
    const value = await session.execute('return document.querySelector(arguments[0]).value', [TEXT_AREA]);
    assert.equal(value, `Child: ${TRANSCRIBED}`);
    assert.equal((await devServer.requests())['POST /api/v1/transcription/transcribe'], 1);
  });
});
