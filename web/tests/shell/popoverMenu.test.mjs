// Popover menus in a DOM (jsdom): the keys that move between entries, Escape, a press outside,
// one menu open at a time, and the page-driven toggle of data-toggle="dropdown".
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { JSDOM } from 'jsdom';

import { closeMenu, installPopoverMenus, isOpen, openMenu } from '../../app/shell/popoverMenu.js';

function page() {
  const dom = new JSDOM(`<!doctype html><body>
    <button id="a" aria-controls="menu-a" aria-expanded="false">A</button>
    <div id="menu-a" role="menu" hidden>
      <button role="menuitem" id="a1">1</button><div role="separator"></div>
      <button role="menuitem" id="a2" disabled>2</button><button role="menuitem" id="a3">3</button>
    </div>
    <div><button id="b" data-toggle="dropdown" aria-expanded="false">B</button>
      <div role="menu" hidden><button role="menuitem" id="b1">1</button><button role="menuitem" id="b2">2</button></div></div>
    <p id="outside">outside</p></body>`, { pretendToBeVisual: true });
  const document = dom.window.document;
  installPopoverMenus(document);
  const key = (element, name) =>
    element.dispatchEvent(new dom.window.KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true }));
  return { document, window: dom.window, key, byId: (id) => document.getElementById(id) };
}

describe('a popover menu', () => {
  it('focuses its first entry and moves with the arrows, Home and End, past disabled entries', () => {
    const { document, key, byId } = page();
    openMenu(byId('a'));
    assert.equal(isOpen(byId('a')), true);
    const steps = [['ArrowDown', 'a3'], ['ArrowDown', 'a1'], ['ArrowUp', 'a3'], ['Home', 'a1'], ['End', 'a3'], ['ArrowUp', 'a1']];
    for (const [name, expected] of steps) {
      key(document.activeElement, name);
      assert.equal(document.activeElement.id, expected, name);
    }
  });

  it('closes on Escape and gives the focus back to its toggle', () => {
    const { document, key, byId } = page();
    openMenu(byId('a'));
    key(document.activeElement, 'Escape');
    assert.equal(byId('menu-a').hidden, true);
    assert.equal(byId('a').getAttribute('aria-expanded'), 'false');
    assert.equal(document.activeElement, byId('a'));
  });

  it('closes on a press outside, not on one inside', () => {
    const { window, byId } = page();
    openMenu(byId('a'));
    byId('a1').dispatchEvent(new window.Event('pointerdown', { bubbles: true }));
    assert.equal(isOpen(byId('a')), true);
    byId('outside').dispatchEvent(new window.Event('pointerdown', { bubbles: true }));
    assert.equal(isOpen(byId('a')), false);
  });

  it('keeps one menu open at a time', () => {
    const { byId } = page();
    openMenu(byId('a'));
    openMenu(byId('b'));
    assert.equal(isOpen(byId('a')), false);
    assert.equal(isOpen(byId('b')), true);
    closeMenu(byId('b'));
    assert.equal(isOpen(byId('b')), false);
  });

  it('opens and closes a page-driven toggle on click, and closes after an entry is chosen', () => {
    const { document, byId } = page();
    byId('b').click();
    assert.equal(isOpen(byId('b')), true);
    assert.equal(document.activeElement, byId('b1'));
    byId('b').click();
    assert.equal(isOpen(byId('b')), false);
    byId('b').click();
    byId('b2').click();
    assert.equal(isOpen(byId('b')), false);
  });
});
