// The chat's answer stream start function and its two script bridges.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { Areas } from '../../app/index.js';
import { Names } from '../../app/names.js';

const { startAnswerStream, abortAnswerStream, registerEngagementBridge, unregisterEngagementBridge, registerWorkflowBridge, unregisterWorkflowBridge, engagement, workflow } = Areas.chat;
const END = JSON.stringify({ StreamEnd: true, ThreadId: 42, MessageId: 9001 });

// A callback reference that records calls and the messages that carried them; `onCall` may
// delay or fail them. Calls sent together run as C++ runs them: one by one, stopping at the
// first that fails.
function recordingCallbacks(onCall = async () => null) {
  const calls = [];
  const deliveries = [];
  const run = async (name, ...args) => {
    calls.push([name, ...args]);
    return onCall(name, ...args);
  };
  return {
    calls,
    deliveries,
    invokeMethodAsync: async (name, ...args) => {
      deliveries.push(1);
      return run(name, ...args);
    },
    invokeMethodsAsync: async (list) => {
      deliveries.push(list.length);
      let result = null;
      for (const [name, ...args] of list) result = await run(name, ...args);
      return result;
    },
  };
}

// A fetch answering with the given body chunks (strings or byte arrays); `error` makes the
// stream fail after them.
function fakeFetch({ status = 200, chunks = [], error = null } = {}) {
  const requests = [];
  const fetchImpl = async (url, init) => {
    requests.push({ url, init });
    const encoder = new TextEncoder();
    let next = 0;
    const body = new ReadableStream({
      pull(controller) {
        if (next < chunks.length) {
          const chunk = chunks[next++];
          controller.enqueue(typeof chunk === 'string' ? encoder.encode(chunk) : chunk);
        } else if (error) controller.error(error);
        else controller.close();
      },
    });
    return new Response(body, { status });
  };
  return { fetchImpl, requests };
}

describe('startAnswerStream', () => {
  it('posts with the bearer token and hands every line on in order, then the end', async () => {
    const delta = JSON.stringify({ Type: 4, Text: 'Grüße ✓' });
    const bytes = new TextEncoder().encode(`${delta}\n`);
    const cut = bytes.indexOf(0xc3) + 1; // inside the two bytes of ü
    const { fetchImpl, requests } = fakeFetch({
      chunks: ['{"Type":1,"Messa', 'geId":9001}\r\n', bytes.slice(0, cut), bytes.slice(cut), `{"Role":5,"Type":2,"Text":"x"}\n${END}`],
    });
    const callbacks = recordingCallbacks();
    await startAnswerStream('http://127.0.0.1:5000/api/v1/chat/send', '{"text":"hi"}', 7, 'tok', callbacks, 'sid', fetchImpl);

    assert.equal(requests.length, 1);
    assert.equal(requests[0].url, 'http://127.0.0.1:5000/api/v1/chat/send?threadId=7');
    assert.equal(requests[0].init.method, 'POST');
    assert.equal(requests[0].init.headers.Authorization, 'Bearer tok');
    assert.equal(requests[0].init.body, '{"text":"hi"}');
    assert.deepEqual(callbacks.calls, [
      ['OnStreamUpdate', '{"Type":1,"MessageId":9001}', 'sid'],
      ['OnStreamUpdate', delta, 'sid'],
      ['OnStreamUpdate', '{"Role":5,"Type":2,"Text":"x"}', 'sid'],
      ['OnStreamComplete', 42, 9001, 'sid'],
    ]);
  });

  it('leaves the thread out for a new thread and waits for each callback before the next', async () => {
    const { fetchImpl, requests } = fakeFetch({ chunks: [`{"Type":4,"Text":"a"}\n{"Type":4,"Text":"b"}\n${END}\n`] });
    let inFlight = 0;
    const callbacks = recordingCallbacks(async () => {
      assert.equal(++inFlight, 1);
      await new Promise((resolve) => setImmediate(resolve));
      inFlight--;
    });
    await startAnswerStream('https://api.example.org/api/v1/chat/send', '{}', null, 't', callbacks, 's', fetchImpl);
    assert.equal(requests[0].url, 'https://api.example.org/api/v1/chat/send');
    assert.deepEqual(callbacks.calls.map((call) => call[0]), ['OnStreamUpdate', 'OnStreamUpdate', 'OnStreamComplete']);
  });

  it('reports each kind of failure once, after what arrived', async () => {
    const cases = [
      { name: 'error status', fetch: fakeFetch({ status: 500, chunks: ['oops'] }).fetchImpl, reason: 'status 500', updates: 0 },
      { name: 'no connection', fetch: async () => { throw new TypeError('fetch failed'); }, reason: 'network', updates: 0 },
      { name: 'ends without its end line', fetch: fakeFetch({ chunks: ['{"Type":4,"Text":"a"}\n'] }).fetchImpl, reason: 'incomplete', updates: 1 },
      { name: 'connection lost', fetch: fakeFetch({ chunks: ['{"Type":4,"Text":"a"}\n{"Ty'], error: new TypeError('terminated') }).fetchImpl, reason: 'network', updates: 1 },
      { name: 'a line that is not JSON', fetch: fakeFetch({ chunks: ['{"Type":4,"Text":"a"}\nnot json\n'] }).fetchImpl, reason: 'malformed', updates: 1 },
      { name: 'an end without a thread', fetch: fakeFetch({ chunks: ['{"StreamEnd":true,"ThreadId":0}\n'] }).fetchImpl, reason: 'malformed', updates: 0 },
    ];
    for (const c of cases) {
      const callbacks = recordingCallbacks();
      await startAnswerStream('http://127.0.0.1/send', '{}', null, 't', callbacks, 'sid', c.fetch);
      const names = callbacks.calls.map((call) => call[0]);
      assert.equal(names.filter((n) => n === 'OnStreamUpdate').length, c.updates, c.name);
      assert.deepEqual(callbacks.calls.at(-1), ['OnStreamFailed', 'sid', c.reason], c.name);
      assert.ok(!names.includes('OnStreamComplete'), c.name);
    }
  });

  it('stops delivering once the chat refuses a callback', async () => {
    const { fetchImpl } = fakeFetch({ chunks: [`{"Type":4,"Text":"a"}\n{"Type":4,"Text":"b"}\n${END}\n`] });
    const callbacks = recordingCallbacks(async () => { throw new Error('The callback reference has been released.'); });
    await startAnswerStream('http://127.0.0.1/send', '{}', null, 't', callbacks, 'sid', fetchImpl);
    assert.deepEqual(callbacks.calls, [['OnStreamUpdate', '{"Type":4,"Text":"a"}', 'sid']]);
  });

  it('hands on what arrived meanwhile in one delivery, with one delivery on its way at a time', async () => {
    const lines = Array.from({ length: 2000 }, (_, i) => JSON.stringify({ Type: 4, Text: `d${i} ` }));
    const { fetchImpl } = fakeFetch({ chunks: [`${lines[0]}\n`, ...lines.slice(1).map((line) => `${line}\n`), `${END}\n`] });
    let inFlight = 0;
    let release;
    const firstHeld = new Promise((resolve) => { release = resolve; });
    const callbacks = recordingCallbacks(async () => {
      assert.equal(++inFlight, 1);
      if (callbacks.calls.length === 1) await firstHeld;
      inFlight--;
    });
    const done = startAnswerStream('http://127.0.0.1/send', '{}', null, 't', callbacks, 'sid', fetchImpl);
    await new Promise((resolve) => setTimeout(resolve, 20));
    release();
    await done;
    assert.deepEqual(callbacks.calls.map((call) => call[1]), [...lines, 42]);
    assert.equal(callbacks.calls.at(-1)[0], 'OnStreamComplete');
    assert.ok(callbacks.deliveries.length <= 3, `${callbacks.deliveries.length} deliveries`);
  });

  it('reports a line over 1 MiB as malformed and ends an answer over 4 MiB as too long, after what came before', async () => {
    const good = '{"Type":4,"Text":"a"}\n';
    const piece = 'x'.repeat(64 * 1024);
    const longLine = fakeFetch({ chunks: [good, ...Array(17).fill(piece), '\n', END] });
    const bigLine = `${JSON.stringify({ Type: 4, Text: 'y'.repeat(512 * 1024) })}\n`;
    const longAnswer = fakeFetch({ chunks: [good, ...Array(12).fill(bigLine), END] });
    for (const [fetch, reason, updates] of [[longLine, 'malformed', 1], [longAnswer, 'too-long', 8]]) {
      const callbacks = recordingCallbacks();
      await startAnswerStream('http://127.0.0.1/send', '{}', null, 't', callbacks, 'sid', fetch.fetchImpl);
      const names = callbacks.calls.map((call) => call[0]);
      assert.equal(names.filter((n) => n === 'OnStreamUpdate').length, updates, reason);
      assert.deepEqual(callbacks.calls.at(-1), ['OnStreamFailed', 'sid', reason]);
    }
  });

  it('aborts the request of an abandoned answer and tells the chat nothing more', async () => {
    // A server that sends one item and then keeps the answer open until the request is aborted.
    let signal = null;
    const fetchImpl = async (url, init) => {
      signal = init.signal;
      const body = new ReadableStream({
        start(controller) {
          controller.enqueue(new TextEncoder().encode('{"Type":4,"Text":"a"}\n'));
          init.signal?.addEventListener('abort', () => controller.error(init.signal.reason));
        },
      });
      return new Response(body, { status: 200 });
    };
    const callbacks = recordingCallbacks();
    const streaming = startAnswerStream('http://127.0.0.1/send', '{}', null, 't', callbacks, 'old', fetchImpl);
    while (callbacks.calls.length === 0) await new Promise((resolve) => setImmediate(resolve));
    abortAnswerStream('other');
    assert.equal(signal.aborted, false, 'another stream id aborts nothing');
    abortAnswerStream('old');
    await streaming;
    assert.equal(signal.aborted, true);
    assert.deepEqual(callbacks.calls, [['OnStreamUpdate', '{"Type":4,"Text":"a"}', 'old']]);
    abortAnswerStream('old'); // an ended stream: nothing to abort
  });

  it('posts only to http(s) addresses and whole thread ids', async () => {
    const { fetchImpl, requests } = fakeFetch();
    await assert.rejects(startAnswerStream('file:///etc/passwd', '{}', null, 't', recordingCallbacks(), 's', fetchImpl), TypeError);
    await assert.rejects(startAnswerStream('http://127.0.0.1/send', '{}', '1&x=2', 't', recordingCallbacks(), 's', fetchImpl), TypeError);
    assert.equal(requests.length, 0);
  });
});

describe('the chat bridges', () => {
  it('answer neutrally while nothing is registered', async () => {
    unregisterEngagementBridge();
    unregisterWorkflowBridge();
    assert.equal(await engagement.fetchFigureAnnotations(1, 2), null);
    assert.equal(await engagement.openCitationInViewer(1, null, 3, 'q', 't'), false);
    assert.equal(await workflow.sendWorkflowMessage('x', '{}'), null);
  });

  it('call the latest registered reference until it is unregistered', async () => {
    const first = recordingCallbacks(async () => 'first');
    const second = recordingCallbacks(async (name) => (name === 'OpenCitationInViewer' ? true : '{"figureId":7}'));
    registerEngagementBridge(first);
    registerEngagementBridge(second);
    assert.equal(await engagement.fetchFigureAnnotations(3, 4), '{"figureId":7}');
    assert.equal(await engagement.openCitationInViewer(5, undefined, 2, 'quote', 'Title'), true);
    await engagement.trackEngagement('citation_click', 9001, 'k', '{}');
    assert.deepEqual(second.calls, [
      [Names.CallbackMethods.FetchFigureAnnotations, 3, 4],
      [Names.CallbackMethods.OpenCitationInViewer, 5, null, 2, 'quote', 'Title'],
      [Names.CallbackMethods.TrackEngagement, 'citation_click', 9001, 'k', '{}'],
    ]);
    assert.equal(first.calls.length, 0);
    unregisterEngagementBridge();
    assert.equal(await engagement.fetchFigureAnnotations(3, 4), null);

    const failing = recordingCallbacks(async () => { throw new Error('send failed'); });
    registerWorkflowBridge(failing);
    await assert.rejects(workflow.sendWorkflowMessage('Yes', '{"a":"b"}'), /send failed/);
    assert.deepEqual(failing.calls, [[Names.CallbackMethods.SendWorkflowMessage, 'Yes', '{"a":"b"}']]);
    unregisterWorkflowBridge();
  });
});

describe('the chat bubble panel', () => {
  it('is shown, hidden and toggled by its element id', () => {
    const element = { hidden: true };
    const documentRef = { getElementById: (id) => (id === 'panel' ? element : null) };
    Areas.chat.showBubble('panel', documentRef);
    assert.equal(element.hidden, false);
    Areas.chat.toggleBubble('panel', documentRef);
    assert.equal(element.hidden, true);
    Areas.chat.toggleBubble('panel', documentRef);
    Areas.chat.hideBubble('panel', documentRef);
    assert.equal(element.hidden, true);
    Areas.chat.hideBubble('missing', documentRef);
  });
});
