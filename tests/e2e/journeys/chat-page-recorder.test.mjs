// Dictation recorded by the page itself, as on a host without a recorder of its own: run-e2e.sh is
// started with VELMORA_AUDIO_TEST_SOURCE=page, so the host offers no recorder and the page's
// microphone is one of WebKit's generated capture devices (it plays a tone).
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { devServer, signedInJourney, startClient, waitForElement } from '../client.mjs';

const names = JSON.parse(await readFile(new URL('../../../web/names.json', import.meta.url), 'utf8'));
const TEXT_AREA = '[data-scope="chat"] .chat-input__text';
const VISUALIZER = '.recording-overlay__visualizer';
// The dev server's text for any recording that is MP4 audio.
const TRANSCRIBED = 'What is the usual adult dose of amoxicillin?';

const client = {};
signedInJourney({ beforeEach, afterEach }, client);

const levelOf = (session) =>
  session.execute(
    'const e = document.querySelector(arguments[0]); return e ? Number(e.style.getPropertyValue("--velmora-level") || 0) : -1;',
    [VISUALIZER]);

describe('the page recorder', () => {
  it('records through the page, shows the level and appends the transcription', async () => {
    const session = (client.session = await startClient());
    const textOf = (selector) =>
      session.execute('const e = document.querySelector(arguments[0]); return e ? e.textContent : null;', [selector]);

    await (await waitForElement(session, TEXT_AREA)).sendKeys('Child:');
    await (await waitForElement(session, '.chat-input__voice')).click();
    // The visualiser takes the host recorder's place and follows the generated tone.
    await waitForElement(session, VISUALIZER);
    await session.waitFor('the level meter to move', async () => (await levelOf(session)) > 0);
    await session.waitFor('a second of recording', async () => {
      const time = await textOf('.recording-overlay__time');
      if (time === null) throw new Error(`no recording view: ${await textOf('.recording-overlay')}`);
      return time !== '00:00';
    });
    await (await session.find('.recording-overlay__done')).click();

    await session.waitFor('the overlay to close', async () => (await textOf('.recording-overlay')) === null, 20000);
    const value = await session.execute('return document.querySelector(arguments[0]).value', [TEXT_AREA]);
    assert.equal(value, `Child: ${TRANSCRIBED}`);
    assert.equal((await devServer.requests())['POST /api/v1/transcription/transcribe'], 1);
  });

  it('hands back the recording as MP4 audio once the meter shows sound', async () => {
    const session = (client.session = await startClient());
    await waitForElement(session, TEXT_AREA);
    const result = await session.execute(
      `return import(arguments[0]).then(async (chat) => {
         const meter = document.createElement('div');
         document.body.append(meter);
         await chat.startRecording(meter);
         // Recorded until the meter shows the tone.
         await new Promise((resolve) => {
           const heard = () => Number(meter.style.getPropertyValue('--velmora-level') || 0) > 0;
           const check = () => (heard() ? resolve() : setTimeout(check, 20));
           check();
         });
         const recording = await chat.stopRecording();
         meter.remove();
         const bytes = Uint8Array.from(atob(recording.base64Data), (c) => c.charCodeAt(0));
         return { mimeType: recording.mimeType, size: recording.size, decoded: bytes.length,
                  box: String.fromCharCode(...bytes.subarray(4, 8)) };
       });`,
      [names.Modules.Chat]);
    assert.match(result.mimeType, /^audio\/mp4(;|$)/);
    assert.ok(result.size > 0);
    assert.equal(result.decoded, result.size);
    assert.equal(result.box, 'ftyp', 'an MP4 file starts with its type box');
  });
});
