// The pages' dialog script: closing a dialog from a dismiss control, and the badge dialog's
// open, celebrate and hide.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { celebrateBadge, celebrateGrandBadge, findDialog } from '../../app/pages/badgeDialog.js';
import { dismissFromEvent } from '../../app/shell/dialogDismiss.js';
import { nameOf } from '../../app/names.js';

// An element with the few DOM members the script uses.
class Node {
  constructor(tag, attributes = {}, parent = null) {
    this.tag = tag;
    this.attributes = attributes;
    this.parent = parent;
    this.classes = new Set();
    this.open = false;
    this.classList = {
      add: (...names) => names.forEach((n) => this.classes.add(n)),
      remove: (...names) => names.forEach((n) => this.classes.delete(n)),
    };
    if (tag === 'dialog') {
      this.showModal = () => { this.open = true; };
      this.close = () => { this.open = false; };
    }
  }
  // Supports "dialog", "[id]" and '[name="value"]'.
  matches(selector) {
    if (selector === this.tag) return true;
    const match = /^\[([\w-]+)(?:="([^"]*)")?\]$/.exec(selector);
    if (!match) return false;
    const value = this.attributes[match[1]];
    return value !== undefined && (match[2] === undefined || value === match[2]);
  }
  closest(selector) {
    for (let node = this; node; node = node.parent) if (node.matches(selector)) return node;
    return null;
  }
}

describe('dismiss controls', () => {
  const attribute = nameOf('Dialogs', 'DismissAttribute');
  const value = nameOf('Dialogs', 'DismissValue');

  it('close the dialog they are in and nothing else', () => {
    const dialog = new Node('dialog', { id: 'community-use-case' });
    dialog.open = true;
    const frame = new Node('div', {}, dialog);
    const close = new Node('button', { [attribute]: value }, frame);
    const submit = new Node('button', {}, frame);

    assert.equal(dismissFromEvent({ target: submit }), false);
    assert.equal(dialog.open, true);
    assert.equal(dismissFromEvent({ target: close }), true);
    assert.equal(dialog.open, false);
    assert.equal(dismissFromEvent({ target: null }), false);
  });
});

describe('badge dialog', () => {
  const dialog = new Node('dialog', { id: 'velmora-badge-earned' });
  const documentRef = { querySelector: (s) => (s === '#velmora-badge-earned' ? dialog : null) };

  it('opens with a celebration and hides through the object it hands out', () => {
    celebrateGrandBadge('#velmora-badge-earned', documentRef);
    assert.equal(dialog.open, true);
    assert.ok(dialog.classes.has('badge-dialog--grand'));
    celebrateBadge('#velmora-badge-earned', documentRef);
    assert.deepEqual([...dialog.classes], ['badge-dialog--celebrate']);
    findDialog('#velmora-badge-earned', documentRef).hide();
    assert.equal(dialog.open, false);
    assert.equal(dialog.classes.size, 0);
  });

  it('fails for a selector that names no dialog', () => {
    assert.throws(() => findDialog('#missing', documentRef), /No dialog/);
  });
});
