import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { JSDOM, VirtualConsole } from 'jsdom';

import { startNavigation } from '../../framework/navigation.js';

function setUp() {
  const dom = new JSDOM(
    '<!DOCTYPE html><body><a id="inside" href="settings">Settings</a><a id="root" href="/">Home</a>' +
      '<a id="outside" href="https://example.org/x">Out</a><a id="blank" href="chat" target="_blank">New</a>' +
      '<a id="handled" href="chat">Handled</a></body>',
    // jsdom cannot follow the links the tests leave alone; that is all it would complain about.
    { url: 'http://velmora.test/', virtualConsole: new VirtualConsole() },
  );
  const sent = [];
  const handlers = new Map();
  const renderer = {
    send: (message) => sent.push(message),
    registerMessageHandler: (kind, handler) => handlers.set(kind, handler),
  };
  startNavigation({ renderer, window: dom.window });
  const click = (id, init = {}) => {
    const event = new dom.window.MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...init });
    dom.window.document.getElementById(id).dispatchEvent(event);
    return event;
  };
  return { dom, sent, handlers, click };
}

describe('navigation', () => {
  test('hands plain clicks on links inside the application to C++ instead of following them', () => {
    const { sent, click } = setUp();
    assert.equal(click('inside').defaultPrevented, true);
    assert.equal(click('root').defaultPrevented, true);
    assert.deepEqual(sent, [
      { k: 'nav.changing', uri: 'http://velmora.test/settings', intercepted: true },
      { k: 'nav.changing', uri: 'http://velmora.test/', intercepted: true },
    ]);
  });

  test('leaves other clicks alone', () => {
    const { dom, sent, click } = setUp();
    dom.window.document.getElementById('handled').addEventListener('click', (e) => e.preventDefault());
    assert.equal(click('outside').defaultPrevented, false);
    assert.equal(click('blank').defaultPrevented, false);
    assert.equal(click('inside', { ctrlKey: true }).defaultPrevented, false);
    assert.equal(click('inside', { button: 1 }).defaultPrevented, false);
    click('handled');
    assert.deepEqual(sent, []);
  });

  test('moves the history as C++ says and reports back and forward steps', () => {
    const { dom, sent, handlers } = setUp();
    handlers.get('nav.go')({ uri: 'http://velmora.test/item/2?page=3', replace: false, state: 's1' });
    assert.equal(dom.window.location.href, 'http://velmora.test/item/2?page=3');
    assert.equal(dom.window.history.length, 2);
    handlers.get('nav.go')({ uri: 'http://velmora.test/agreement', replace: true });
    assert.equal(dom.window.history.length, 2);
    assert.equal(dom.window.location.pathname, '/agreement');

    dom.window.history.pushState({ userState: 'back-state' }, '', '/before');
    dom.window.dispatchEvent(new dom.window.PopStateEvent('popstate', { state: { userState: 'back-state' } }));
    assert.deepEqual(sent, [{ k: 'nav.changing', uri: 'http://velmora.test/before', popstate: true, state: 'back-state' }]);
  });
});
