// The shell's and the chat's page functions in the real view (the fixture's page): dialogs and
// the bubble panel by element id, the session storage bound to one member, the text area's Enter,
// and an image processed, read back and released.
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
