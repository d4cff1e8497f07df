// The shell's page functions: dialogs by element id, the browser opener of the download links,
// and the session storage bound to one member.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { Areas } from '../../app/index.js';
import { Names } from '../../app/names.js';
import { FakeStorage, useFakeDocument } from './fakes.mjs';

const shell = Areas.shell;

describe('dialogs by element id', () => {
  const fakePage = useFakeDocument({ beforeEach, afterEach });

  it('opens a <dialog> modally and closes it, once each', () => {
    const dialog = fakePage().addDialog('download');
    shell.showDialog('download');
    shell.showDialog('download');
    assert.equal(dialog.open, true);
    assert.equal(dialog.showModalCalls, 1);
    shell.hideDialog('download');
    shell.hideDialog('download');
    assert.equal(dialog.open, false);
    assert.equal(dialog.closeCalls, 1);
  });

  it('shows and hides any other element through hidden', () => {
    const panel = fakePage().addElement('panel', { hidden: true });
    shell.showDialog('panel');
    assert.equal(panel.hidden, false);
    shell.hideDialog('panel');
    assert.equal(panel.hidden, true);
  });

  it('hides a missing element as a no-op, refuses to show one, and needs an id', () => {
    assert.doesNotThrow(() => shell.hideDialog('nothing'));
    assert.throws(() => shell.showDialog('nothing'), /No element #nothing/);
    for (const id of ['', null, undefined, 7]) assert.throws(() => shell.hideDialog(id), TypeError);
  });
});

describe('session storage of one member', () => {
  let storage;
  beforeEach(() => {
    storage = new FakeStorage();
    globalThis.sessionStorage = storage;
  });
  afterEach(() => {
    delete globalThis.sessionStorage;
  });

  it('writes text, numbers and null as text, reads null for nothing, removes', () => {
    const cases = [['question', 'What dose?', 'What dose?'], ['thread', 42, '42'], ['thread', null, 'null']];
    for (const [key, value, stored] of cases) {
      shell.writeStorage(key, value);
      assert.equal(shell.readStorage(key), stored);
    }
    shell.removeStorage('thread');
    assert.equal(shell.readStorage('thread'), null);
    assert.equal(shell.readStorage('never'), null);
  });

  it('keeps the items for the member who was signed in, drops them for another', () => {
    shell.bindStorageToUser('ada');
    shell.writeStorage(Names.StorageKeys.PendingChatMessage, 'kept for ada');
    assert.equal(shell.bindStorageToUser('ada'), false);
    assert.equal(shell.readStorage(Names.StorageKeys.PendingChatMessage), 'kept for ada');
    assert.equal(shell.bindStorageToUser('grace'), true);
    assert.equal(shell.readStorage(Names.StorageKeys.PendingChatMessage), null);
  });

  it('gives items written before anybody signed in to the member who signs in', () => {
    shell.writeStorage(Names.StorageKeys.PendingChatMessage, 'asked while signed out');
    assert.equal(shell.bindStorageToUser('ada'), false);
    assert.equal(shell.readStorage(Names.StorageKeys.PendingChatMessage), 'asked while signed out');
  });

  it('clears every item and the owner at logout, and leaves other items of the page alone', () => {
    storage.setItem('someone-else', 'stays');
    shell.bindStorageToUser('ada');
    shell.writeStorage('a', '1');
    shell.writeStorage('b', '2');
    shell.clearStorage();
    assert.equal(shell.readStorage('a'), null);
    assert.equal(shell.readStorage('b'), null);
    assert.equal(storage.getItem('someone-else'), 'stays');
    shell.writeStorage('a', 'new');
    assert.equal(shell.bindStorageToUser('grace'), false, 'no owner after logout');
  });

  it('refuses empty keys and member ids', () => {
    assert.throws(() => shell.writeStorage('', 'x'), TypeError);
    assert.throws(() => shell.bindStorageToUser(''), TypeError);
  });
});
