// The chat's page functions for the transcript, the file chooser and the processed image copies
// (the answer stream, the bridges and the bubble are tested in chat.test.mjs).
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { Areas } from '../../app/index.js';
import { keepProcessedCopy } from '../../app/chat/images.js';
import { Names } from '../../app/names.js';
import { useFakeDocument } from '../shell/fakes.mjs';

const chat = Areas.chat;

describe('transcript and file chooser', () => {
  const fakePage = useFakeDocument({ beforeEach, afterEach });

  it('scrolls the transcript to its end when there is one', () => {
    assert.equal(chat.scrollToEnd(), false);
    const transcript = fakePage().addElement(Names.ElementIds.ChatTranscript, { scrollTop: 0, scrollHeight: 900 });
    assert.equal(chat.startChat(), true);
    assert.equal(transcript.scrollTop, 900);
  });

  it('opens the chooser of a file input only', () => {
    const input = fakePage().addElement(Names.ElementIds.ChatImageInput, { type: 'file' });
    chat.openFileChooser(input.id);
    assert.equal(input.clicks, 1);
    fakePage().addElement('text', { type: 'text' });
    assert.throws(() => chat.openFileChooser('text'), /No file input/);
  });
});

describe('processed image copies', () => {
  it('read back as plain Base64 until released', async () => {
    const address = keepProcessedCopy(new Blob([new Uint8Array([0xff, 0xd8, 0xff, 0x00, 0x41])], { type: 'image/jpeg' }), 'a.jpg');
    assert.equal(await chat.readProcessedImage(address), Buffer.from([0xff, 0xd8, 0xff, 0x00, 0x41]).toString('base64'));
    assert.equal(chat.releaseProcessedImage(address), true);
    assert.equal(await chat.readProcessedImage(address), null);
    assert.equal(chat.releaseProcessedImage(address), false);
  });

  it('refuse input that is not an image data address', async () => {
    await assert.rejects(chat.processImage('https://example.org/x.png', 'x.png'), TypeError);
  });
});

describe('the chat module', () => {
  it('holds every function the chat input calls on it', () => {
    for (const name of Object.values(Names.ChatModuleFunctions).filter((n) => n !== Names.ChatModuleFunctions.ProcessorProcess)) {
      assert.equal(typeof chat[name], 'function', name);
    }
    assert.equal(typeof chat.createImageProcessor()[Names.ChatModuleFunctions.ProcessorProcess], 'function');
  });
});
