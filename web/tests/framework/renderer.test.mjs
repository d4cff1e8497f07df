import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { startRenderer } from '../../framework/renderer.js';
import { NodeKind as K, Op } from '../../framework/protocol.js';
import { createFakeTransport, createPage } from './support.mjs';

describe('renderer messages', () => {
  test('applies each batch and acknowledges it, also when it is delivered as text', () => {
    const { root } = createPage();
    const transport = createFakeTransport();
    startRenderer({ root, transport });
    transport.deliver({ k: 'batch', id: 1, p: [Op.Insert, 0, 0, [[K.Text, 1, 'a']]] });
    transport.deliver(JSON.stringify({ k: 'batch', id: 2, p: [Op.AppendText, 1, 'b'] }));
    assert.equal(root.innerHTML, 'ab');
    assert.deepEqual(transport.sent, [{ k: 'ack', id: 1 }, { k: 'ack', id: 2 }]);
  });

  test('acknowledges a batch it cannot apply with the error', (t) => {
    t.mock.method(console, 'error', () => {});
    const { root } = createPage();
    const transport = createFakeTransport();
    startRenderer({ root, transport });
    transport.deliver({ k: 'batch', id: 3, p: [Op.SetText, 42, 'x'] });
    assert.deepEqual(transport.sent, [{ k: 'ack', id: 3, error: 'node 42 does not exist' }]);
  });

  test('shows the error banner and hands other kinds to their handlers', () => {
    const { document, root } = createPage();
    const transport = createFakeTransport();
    const renderer = startRenderer({ root, transport });
    const received = [];
    renderer.registerMessageHandler('interop.call', (message) => received.push(message));
    transport.deliver({ k: 'interop.call', n: 1 });
    transport.deliver({ k: 'unknown' });
    transport.deliver({ k: 'error' });
    assert.deepEqual(received, [{ k: 'interop.call', n: 1 }]);
    assert.equal(document.getElementById('velmora-error-ui').hidden, false);
  });
});
