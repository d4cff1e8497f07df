import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { HostBridge, PAGE_RECEIVER } from '../../host/HostBridge.js';

// The host's message handler: answers hello with a session and echoes or fails other kinds.
function fakeHost() {
  const posted = [];
  return {
    posted,
    postMessage(text) {
      posted.push(text);
      const [kind, payload] = text.split('\n');
      if (kind === 'hello') return Promise.resolve({ session: 's1' });
      if (kind === 'fail') return Promise.reject('refused by the host');
      return Promise.resolve(JSON.parse(payload));
    },
  };
}

describe('HostBridge', () => {
  it('frames requests as kind and JSON and turns rejections into errors', async () => {
    const endpoint = fakeHost();
    const bridge = new HostBridge({ endpoint, global: {} });
    assert.equal(await bridge.connect(), 's1');
    assert.deepEqual(await bridge.request('echo', { a: [1, 'x\ny'] }), { a: [1, 'x\ny'] });
    assert.deepEqual(endpoint.posted, ['hello\n{}', 'echo\n{"a":[1,"x\\ny"]}']);
    await assert.rejects(bridge.request('fail', {}), new Error('refused by the host'));
  });

  it('delivers host messages of its own session in order and ignores older sessions', async () => {
    const global = {};
    const errors = [];
    const bridge = new HostBridge({ endpoint: fakeHost(), global, onListenerError: (e) => errors.push(e) });
    const received = [];
    bridge.on('render', (payload) => received.push(payload.id));
    bridge.on('broken', () => {
      throw new Error('listener failed');
    });

    // What arrives before the hello reply settles is held, then sorted by session.
    global[PAGE_RECEIVER].receive('s1', [['render', { id: 0 }]]);
    global[PAGE_RECEIVER].receive('old', [['render', { id: -1 }]]);
    assert.deepEqual(received, []);
    await bridge.connect();
    assert.deepEqual(received, [0]);
    global[PAGE_RECEIVER].receive('old', [['render', { id: 1 }]]);
    global[PAGE_RECEIVER].receive('s1', [
      ['render', { id: 2 }],
      ['broken', null],
      ['unknown', null],
      ['render', { id: 3 }],
    ]);
    assert.deepEqual(received, [0, 2, 3]);
    assert.deepEqual(errors.map((e) => e.message), [
      'listener failed',
      "No listener for host message 'unknown'.",
    ]);
  });

  it('refuses to start outside the host window', () => {
    assert.throws(() => new HostBridge({ endpoint: undefined, global: {} }), /not running inside/);
  });
});
