// The chat input in the real client: dictation through the host's recorder (a generated tone on
// machines without a microphone, see run-e2e.sh), transcribed by the dev server.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { devServer, signedInJourney, startClient, waitForElement } from '../client.mjs';

const TEXT_AREA = '[data-scope="chat"] .chat-input__text';
// The dev server's text for any recording that is MP4 audio.
const TRANSCRIBED = 'What is the usual adult dose of amoxicillin?';

const client = {};
signedInJourney({ beforeEach, afterEach }, client);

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
