// The shell's and the chat's page functions in the real view (the fixture's page): dialogs and
// the bubble panel by element id, the session storage bound to one member, the text area's Enter,
// an image processed, read back and released, and what a script that ran before them gets.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { startClient } from './client.mjs';

let session;

before(async () => {
  session = await startClient();
  await session.waitForText('#count', '0');
});

after(async () => {
  await session?.quit().catch(() => {});
});

describe('dialogs and panels by element id', () => {
  it('opens a dialog modally, shows and toggles a panel, and hides what is not there', async () => {
    const states = await session.execute(`
      const dialog = document.createElement('dialog');
      dialog.id = 'e2e-dialog';
      const panel = document.createElement('div');
      panel.id = 'e2e-panel';
      panel.hidden = true;
      document.body.append(dialog, panel);
      const states = [];
      velmora.shell.showDialog('e2e-dialog');
      states.push(dialog.open && dialog.matches(':modal'));
      velmora.shell.hideDialog('e2e-dialog');
      states.push(dialog.open);
      velmora.chat.toggleBubble('e2e-panel');
      states.push(panel.hidden);
      velmora.chat.hideBubble('e2e-panel');
      states.push(panel.hidden);
      velmora.chat.hideBubble('not-on-the-page');
      dialog.remove();
      panel.remove();
      return states;`);
    assert.deepEqual(states, [true, false, false, true]);
  });
});

describe('session storage', () => {
  it('keeps the items of the member bound and drops them for another member', async () => {
    const read = await session.execute(`
      const s = velmora.shell;
      s.clearStorage();
      s.bindStorageToUser('ada');
      s.writeStorage('Velmora.PendingChatMessage', 'Dose?');
      s.writeStorage('Velmora.PendingChatThread', 42);
      const kept = [s.readStorage('Velmora.PendingChatMessage'), s.readStorage('Velmora.PendingChatThread')];
      const persistent = Object.keys(localStorage).filter((k) => k.startsWith('velmora')).length;
      s.bindStorageToUser('grace');
      return [...kept, persistent, s.readStorage('Velmora.PendingChatMessage')];`);
    assert.deepEqual(read, ['Dose?', '42', 0, null]);
  });
});

describe('the chat input', () => {
  it('reports the text with a change event before Enter submits, and Shift+Enter does not', async () => {
    const events = await session.execute(`
      const form = document.createElement('form');
      const area = document.createElement('textarea');
      form.append(area);
      document.body.append(form);
      const events = [];
      area.addEventListener('change', () => events.push('change:' + area.value));
      form.addEventListener('submit', (e) => { e.preventDefault(); events.push('submit'); });
      velmora.chat.setupTextAreaFallback(area);
      area.value = 'Dose?';
      area.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', shiftKey: true, bubbles: true, cancelable: true }));
      area.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
      form.remove();
      return events;`);
    assert.deepEqual(events, ['change:Dose?', 'submit']);
  });

  it('processes an image into a JPEG copy that reads back until it is released', async () => {
    const result = await session.execute(`
      const canvas = document.createElement('canvas');
      canvas.width = 3000;
      canvas.height = 1000;
      const context = canvas.getContext('2d');
      context.fillStyle = '#c00';
      context.fillRect(0, 0, 3000, 1000);
      const chat = await import('/app/chat.js');
      const processed = await chat.processImage(canvas.toDataURL('image/png'), 'wide.png');
      const base64 = await velmora.chat.readProcessedImage(processed.processedBlobUrl);
      const released = velmora.chat.releaseProcessedImage(processed.processedBlobUrl);
      const after = await velmora.chat.readProcessedImage(processed.processedBlobUrl);
      return { width: processed.width, height: processed.height, contentType: processed.contentType,
               preview: processed.previewDataUrl.slice(0, 23), jpeg: base64.slice(0, 4),
               sizeMatches: atob(base64).length === processed.fileSize, released, after };`);
    assert.deepEqual(result, {
      width: 2048,
      height: 683,
      contentType: 'image/jpeg',
      preview: 'data:image/jpeg;base64,',
      jpeg: '/9j/',
      sizeMatches: true,
      released: true,
      after: null,
    });
  });
});

// A script that ran in the page before a question was sent (a compromised page) replaces what it
// can; the answer stream's token reaches none of it.
describe('a script that ran earlier', () => {
  it('can replace neither the namespace, nor the host receiver, nor what the stream uses', async () => {
    const state = await session.execute(`
      const seen = [];
      const record = (what) => (value) => seen.push(what + ': ' + JSON.stringify(value));
      const failures = [];
      const attempt = (what, change) => { try { change(); failures.push(what + ' changed'); } catch {} };
      const original = { velmora: window.velmora, receiver: window.__velmoraHost, fetch: window.fetch };
      attempt('namespace', () => Object.defineProperty(window, 'velmora', { value: { chat: { startAnswerStream: record('stream') } } }));
      attempt('area', () => { 'use strict'; velmora.chat = {}; });
      attempt('stream function', () => { 'use strict'; velmora.chat.startAnswerStream = record('stream'); });
      attempt('receiver', () => Object.defineProperty(window, '__velmoraHost', { value: { receive: record('host') } }));
      window.fetch = async (url, init) => { record('fetch')(init?.headers?.Authorization); throw new TypeError('replaced'); };
      Object.defineProperty(Object.prototype, 'signal', { configurable: true, get() {
        if (this?.headers?.Authorization) record('getter')(this.headers.Authorization);
        return undefined;
      } });
      const callbacks = { calls: [], invokeMethodAsync(...args) { this.calls.push(args[0]); return Promise.resolve(null); } };
      try {
        await velmora.chat.startAnswerStream(arguments[0], '{}', null, 'e2e-secret-token', callbacks, 's1');
      } finally {
        delete Object.prototype.signal;
        window.fetch = original.fetch;
      }
      return {
        seen, failures,
        kept: window.velmora === original.velmora && window.__velmoraHost === original.receiver,
        frozen: [velmora, ...Object.values(velmora)].every(Object.isFrozen) && Object.isFrozen(velmora.chat.startAnswerStream),
        ended: callbacks.calls,
      };`, [new URL('api/v1/chat/send', process.env.VELMORA_E2E_DEVSERVER).href]);
    assert.deepEqual(state.failures, []);
    assert.deepEqual(state.seen, []);
    assert.equal(state.kept, true);
    assert.equal(state.frozen, true);
    assert.deepEqual(state.ended, ['OnStreamFailed'], 'the stream went to the server and failed there');
  });
});

