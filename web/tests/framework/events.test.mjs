import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { startRenderer } from '../../framework/renderer.js';
import { NodeKind as K, Op } from '../../framework/protocol.js';
import { createFakeTransport, createPage } from './support.mjs';

const Prevent = 1;
const Stop = 2;

// A form > div#outer > button#inner > span#label, an input, a checkbox and a file input.
function setUp({ innerFlags = 0, outerFlags = 0 } = {}) {
  const page = createPage();
  const transport = createFakeTransport();
  startRenderer({ root: page.root, transport });
  transport.deliver({ k: 'batch', id: 1, p: [Op.Insert, 0, 0, [
    [K.Element, 1, 'form', 0, [
      [K.Element, 2, 'div', ['id', 'outer'], [
        [K.Element, 3, 'button', ['id', 'inner', 'type', 'button'], [[K.Element, 4, 'span', ['id', 'label'], [[K.Text, 5, 'go']]]],
          ['click', 11, innerFlags, 'focus', 13, 0]],
      ], ['click', 12, outerFlags, 'focus', 14, 0]],
      [K.Element, 6, 'input', ['id', 'text'], 0, ['input', 15, 0, 'keydown', 16, Prevent]],
      [K.Element, 7, 'input', ['id', 'check', 'type', 'checkbox'], 0, ['change', 17, 0]],
      [K.Element, 8, 'a', ['id', 'link', 'href', '#elsewhere'], 0, ['click', 0, Prevent]],
    ], ['submit', 18, 0]],
  ]] });
  transport.sent.length = 0;
  return { ...page, transport };
}

const events = (transport) => transport.sent.filter((m) => m.k === 'event');

describe('event delegation', () => {
  test('bubbles through the handlers of ancestors until one stops propagation', () => {
    const cases = [
      { name: 'from a child of the button', target: '#label', flags: {}, ids: [11, 12] },
      { name: 'stopped at the button', target: '#label', flags: { innerFlags: Stop }, ids: [11] },
      { name: 'straight to the ancestor', target: '#outer', flags: {}, ids: [12] },
    ];
    for (const c of cases) {
      const { window, document, transport } = setUp(c.flags);
      document.querySelector(c.target).dispatchEvent(new window.MouseEvent('click', { bubbles: true, clientX: 5 }));
      assert.deepEqual(events(transport).map((m) => m.h), c.ids, c.name);
      assert.equal(events(transport)[0].a.clientX, 5, c.name);
    }
  });

  test('a non-bubbling event reaches only its target', () => {
    const { window, document, transport } = setUp();
    document.getElementById('inner').dispatchEvent(new window.FocusEvent('focus'));
    assert.deepEqual(events(transport).map((m) => m.h), [13]);
  });

  test('prevents the default action when asked, and always for a handled submit', () => {
    const { window, document, transport } = setUp();
    const key = new window.KeyboardEvent('keydown', { bubbles: true, cancelable: true, key: 'Enter', code: 'Enter', ctrlKey: true, repeat: true });
    document.getElementById('text').dispatchEvent(key);
    assert.equal(key.defaultPrevented, true);
    assert.deepEqual(events(transport)[0].a, { type: 'keydown', key: 'Enter', code: 'Enter', location: 0, repeat: true,
      ctrlKey: true, shiftKey: false, altKey: false, metaKey: false });

    const link = new window.MouseEvent('click', { bubbles: true, cancelable: true });
    document.getElementById('link').dispatchEvent(link);
    assert.equal(link.defaultPrevented, true);
    assert.equal(events(transport).length, 1, 'a flags-only handler sends nothing');

    const submit = new window.Event('submit', { bubbles: true, cancelable: true });
    document.querySelector('form').dispatchEvent(submit);
    assert.equal(submit.defaultPrevented, true);
    assert.equal(events(transport).at(-1).h, 18);
  });

  test('input and change carry the field value, as text or as a bool', () => {
    const { window, document, transport } = setUp();
    const text = document.getElementById('text');
    text.value = 'typed';
    text.dispatchEvent(new window.Event('input', { bubbles: true }));
    const check = document.getElementById('check');
    check.checked = true;
    check.dispatchEvent(new window.Event('change', { bubbles: true }));
    assert.deepEqual(events(transport).map((m) => [m.h, m.t, m.a.value]), [[15, 'input', 'typed'], [17, 'change', true]]);
  });

  test('one listener per event type serves every element', () => {
    const { window, root, transport } = setUp();
    let listeners = 0;
    const original = root.addEventListener.bind(root);
    root.addEventListener = (...args) => {
      listeners += 1;
      original(...args);
    };
    transport.deliver({ k: 'batch', id: 2, p: [Op.Insert, 0, 0, [[K.Element, 20, 'button', 0, 0, ['click', 21, 0, 'wheel', 22, 0]]]] });
    assert.equal(listeners, 1, 'only wheel is new');
    root.lastChild.dispatchEvent(new window.WheelEvent('wheel', { bubbles: true, deltaY: 3 }));
    assert.equal(events(transport).at(-1).a.deltaY, 3);
  });
});
