import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { defaultFetchBinary, startInterop } from '../../framework/interop.js';
import { NodeKind as K, Op } from '../../framework/protocol.js';
import { startRenderer } from '../../framework/renderer.js';
import { createFakeTransport, createPage } from './support.mjs';

// A page with the renderer and interop started, an <input id=7> drawn, and helpers to play C++.
function setUp({ global = {}, importModule, fetchBinary } = {}) {
  const page = createPage();
  const transport = createFakeTransport();
  const renderer = startRenderer({ root: page.root, transport });
  startInterop({ renderer, global, importModule, fetchBinary });
  transport.deliver({ k: 'batch', id: 1, p: [Op.Insert, 0, 0, [[K.Element, 7, 'input', ['type', 'text']]]] });
  transport.sent.length = 0;
  let nextCall = 1;
  const call = async (identifier, args = [], { target = 0, result = 0 } = {}) => {
    const id = nextCall++;
    transport.deliver({ k: 'js.call', id, f: identifier, a: args, t: target, r: result });
    for (let i = 0; i < 20; i += 1) {
      const reply = transport.sent.find((m) => m.k === 'js.done' && m.id === id);
      if (reply) return reply;
      await new Promise((resolve) => setImmediate(resolve));
    }
    throw new Error(`no reply to call ${id}`);
  };
  return { ...page, transport, call };
}

describe('script calls', () => {
  test('call functions by dotted path with their owner as this, and return values', async () => {
    const global = { velmora: { chat: { prefix: '>', echo(a, b) { return `${this.prefix}${a}${b.n}`; } } } };
    const { call } = setUp({ global });
    assert.deepEqual(await call('velmora.chat.echo', ['x', { n: 2 }]), { k: 'js.done', id: 1, ok: true, v: '>x2' });
  });

  test('await promises, and send nothing back for void calls', async () => {
    const global = { later: async () => 5 };
    const { call } = setUp({ global });
    assert.equal((await call('later')).v, 5);
    assert.deepEqual(await call('later', [], { result: 2 }), { k: 'js.done', id: 2, ok: true, v: null });
  });

  test('report failures with the script message, naming a missing function', async () => {
    const global = {
      throws() {
        throw new TypeError('x is undefined');
      },
      rejects: () => Promise.reject(new Error('no network')),
      cyclic() {
        const value = {};
        value.self = value;
        return value;
      },
    };
    const { call } = setUp({ global });
    const failures = [
      ['throws', 'x is undefined'],
      ['rejects', 'no network'],
      ['missing.fn', "Could not find 'missing.fn' ('missing' was undefined)."],
      ['nothing', "Could not find 'nothing': it is not a function."],
    ];
    for (const [identifier, message] of failures) {
      const reply = await call(identifier);
      assert.equal(reply.ok, false, identifier);
      assert.equal(reply.e, message);
    }
    assert.equal((await call('cyclic')).ok, false);
  });

  test('import modules as object references with their own calls, until disposed', async () => {
    const module = { scale: 2, zoom(by) { return by * this.scale; } };
    const global = { isZoomModule: (object) => object === module };
    const { call, transport } = setUp({ global, importModule: async (path) => (path === './zoom.js' ? module : null) });
    const imported = await call('import', ['./zoom.js'], { result: 1 });
    assert.deepEqual(imported.v, { __object: 1 });
    assert.equal((await call('zoom', [3], { target: 1 })).v, 6);
    assert.equal((await call('isZoomModule', [{ __object: 1 }])).v, true);
    transport.deliver({ k: 'js.dispose', o: 1 });
    assert.equal((await call('zoom', [3], { target: 1 })).ok, false);
  });

  test('element references are the page elements; the framework focuses them', async () => {
    let focusOptions;
    const global = { describe: (element) => element.tagName };
    const { call, document } = setUp({ global });
    assert.equal((await call('describe', [{ __element: 7 }])).v, 'INPUT');
    const input = document.querySelector('input');
    input.focus = (options) => {
      focusOptions = options;
    };
    assert.equal((await call('__velmora.focus', [{ __element: 7 }, true])).ok, true);
    assert.deepEqual(focusOptions, { preventScroll: true });
    assert.equal((await call('describe', [{ __element: 99 }])).e, 'The element 99 is no longer on the page.');
  });

  test('binary data arrives as bytes fetched from the address the host serves', async () => {
    const fetched = [];
    const global = { load: (bytes, params) => `${bytes.constructor.name}:${Array.from(bytes).join(',')}:${params}` };
    const fetchBinary = async (address) => {
      fetched.push(address);
      return new Uint8Array([1, 2, 3]).buffer;
    };
    const { call } = setUp({ global, fetchBinary });
    const reply = await call('load', [{ __binary: '/_framework/binary/ab12', length: 3 }, 'page=2']);
    assert.equal(reply.v, 'Uint8Array:1,2,3:page=2');
    assert.deepEqual(fetched, ['/_framework/binary/ab12']);
  });

  test('reads binary data into one buffer of the announced length, and refuses a body of another length', async () => {
    const original = globalThis.fetch;
    const chunks = [new Uint8Array([1, 2]), new Uint8Array([3]), new Uint8Array([4, 5])];
    globalThis.fetch = async () => new Response(new ReadableStream({
      start(controller) {
        for (const chunk of chunks) controller.enqueue(chunk);
        controller.close();
      },
    }));
    try {
      assert.deepEqual([...new Uint8Array(await defaultFetchBinary('/b', 5))], [1, 2, 3, 4, 5]);
      assert.deepEqual([...new Uint8Array(await defaultFetchBinary('/b'))], [1, 2, 3, 4, 5]);
      await assert.rejects(defaultFetchBinary('/b', 4), /longer than announced/);
      await assert.rejects(defaultFetchBinary('/b', 6), /shorter than announced/);
    } finally {
      globalThis.fetch = original;
    }
  });

  test('reads a piece of a chosen file as Base64', async () => {
    const { call, document } = setUp();
    const input = document.querySelector('input');
    // Node's File (the web view's has the same slice and arrayBuffer).
    const file = new File([new Uint8Array([104, 101, 108, 108, 111])], 'a.txt');
    Object.defineProperty(input, 'files', { value: [file] });
    const reply = await call('__velmora.readFile', [{ __element: 7 }, 0, 1, 3]);
    assert.equal(Buffer.from(reply.v, 'base64').toString(), 'ell');
    assert.equal((await call('__velmora.readFile', [{ __element: 7 }, 1, 0, 3])).e,
      'The chosen file is no longer available.');
  });
});

describe('callback references', () => {
  test('the page calls C++ methods and gets their outcome, until C++ releases the reference', async () => {
    let reference;
    const global = { register: (ref) => { reference = ref; } };
    const { call, transport } = setUp({ global });
    await call('register', [{ __callback: 4 }]);

    const sum = reference.invokeMethodAsync('Sum', 20, 22);
    const failing = reference.invokeMethodAsync('Explode');
    const sent = transport.sent.filter((m) => m.k === 'js.callback');
    assert.deepEqual(sent, [
      { k: 'js.callback', id: 1, c: 4, m: 'Sum', a: [20, 22] },
      { k: 'js.callback', id: 2, c: 4, m: 'Explode', a: [] },
    ]);
    transport.deliver({ k: 'js.callbackDone', id: 1, ok: true, v: 42 });
    transport.deliver({ k: 'js.callbackDone', id: 2, ok: false, e: 'listener failed' });
    assert.equal(await sum, 42);
    await assert.rejects(failing, { message: 'listener failed' });

    transport.deliver({ k: 'js.release', c: 4 });
    const count = transport.sent.length;
    await assert.rejects(reference.invokeMethodAsync('Sum', 1, 1), { message: 'The callback reference has been released.' });
    assert.equal(transport.sent.length, count);
  });

  test('several calls travel in one message and settle as one', async () => {
    let reference;
    const global = { register: (ref) => { reference = ref; } };
    const { call, transport } = setUp({ global });
    await call('register', [{ __callback: 4 }]);

    const both = reference.invokeMethodsAsync([['Add', 1, 2], ['Close']]);
    const failing = reference.invokeMethodsAsync([['Explode', 'x']]);
    assert.deepEqual(transport.sent.filter((m) => m.k === 'js.callbacks'), [
      { k: 'js.callbacks', id: 1, c: 4, l: [['Add', [1, 2]], ['Close', []]] },
      { k: 'js.callbacks', id: 2, c: 4, l: [['Explode', ['x']]] },
    ]);
    transport.deliver({ k: 'js.callbackDone', id: 1, ok: true, v: 'closed' });
    transport.deliver({ k: 'js.callbackDone', id: 2, ok: false, e: 'listener failed' });
    assert.equal(await both, 'closed');
    await assert.rejects(failing, { message: 'listener failed' });
    transport.deliver({ k: 'js.release', c: 4 });
    await assert.rejects(reference.invokeMethodsAsync([['Add', 1, 1]]), { message: 'The callback reference has been released.' });
  });

  test('the same reference passed twice is the same object, and crosses back as a reference', async () => {
    const seen = [];
    const global = { keep: (ref) => { seen.push(ref); return ref; } };
    const { call } = setUp({ global });
    await call('keep', [{ __callback: 9 }]);
    const reply = await call('keep', [{ __callback: 9 }]);
    assert.equal(seen[0], seen[1]);
    assert.deepEqual(JSON.parse(JSON.stringify(reply.v)), { __callback: 9 });
  });
});
