// The chat's page functions: the answer stream against a scripted server, the bridges, the
// bubble and transcript helpers, the file chooser and the processed image copies.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { Areas } from '../../app/index.js';
import { keepProcessedCopy } from '../../app/chat/images.js';
import { engagement, guidance } from '../../app/chat/bridges.js';
import { Names } from '../../app/names.js';
import { useFakeDocument } from '../shell/fakes.mjs';

const chat = Areas.chat;
const streamId = '0f8fad5b-d9cb-469f-a165-70867728950e';

// A callback reference that records the calls the page makes through it.
function recordingCallback(fail = () => false) {
  const calls = [];
  return {
    calls,
    invokeMethodAsync: async (method, ...args) => {
      calls.push([method, ...args]);
      if (fail(method)) throw new Error('refused');
      return null;
    },
  };
}

// A server answer whose body arrives in the given pieces (texts or bytes), one read each.
function streamingAnswer(pieces, { status = 200, breakAfter = false } = {}) {
  const encoder = new TextEncoder();
  const queue = pieces.map((piece) => (typeof piece === 'string' ? encoder.encode(piece) : piece));
  const body = new ReadableStream({
    pull(controller) {
      if (queue.length > 0) controller.enqueue(queue.shift());
      else if (breakAfter) controller.error(new TypeError('network connection was lost'));
      else controller.close();
    },
  });
  return new Response(body, { status });
}

async function runStream({ answer, threadId = null, callback = recordingCallback() }) {
  const requests = [];
  const fetchImpl = async (url, init) => {
    requests.push({ url, init });
    if (answer instanceof Error) throw answer;
    return answer;
  };
  await chat.startAnswerStream('http://127.0.0.1:5000/api/v1/chat/send', '{"text":"Dose?"}', threadId, 'tok', callback, streamId, {
    fetchImpl,
    baseUri: 'app://velmora/',
  });
  return { requests, calls: callback.calls };
}

const item = (members) => JSON.stringify(members);

describe('the answer stream', () => {
  it('posts the body with the bearer token and the thread as a query value', async () => {
    const { requests } = await runStream({ answer: streamingAnswer(['{"ThreadId":7}\n']), threadId: 7 });
    assert.equal(requests.length, 1);
    const { url, init } = requests[0];
    assert.equal(url, 'http://127.0.0.1:5000/api/v1/chat/send?threadId=7');
    assert.equal(init.method, 'POST');
    assert.equal(init.body, '{"text":"Dose?"}');
    assert.equal(init.headers.Authorization, 'Bearer tok');
    assert.equal(init.credentials, 'omit');
    const { requests: newThread } = await runStream({ answer: streamingAnswer(['{"ThreadId":8}\n']) });
    assert.equal(newThread[0].url, 'http://127.0.0.1:5000/api/v1/chat/send');
  });

  it('hands every line over unchanged and in order, split across pieces, then completes', async () => {
    const first = item({ MessageId: 3, Type: 1, Text: null });
    const delta = item({ Role: 2, Type: 4, Text: 'Hé ' });
    const last = item({ Role: 2, Type: 4, Text: 'wörld' });
    const text = `${first}\n${delta}\n\n${last}\n{"ThreadId":41}\n`;
    const bytes = new TextEncoder().encode(text);
    // Cut inside a line, and between the two bytes of 'é'.
    const cut = new TextEncoder().encode(text.slice(0, text.indexOf('é'))).length + 1;
    const pieces = [bytes.slice(0, 10), bytes.slice(10, cut), bytes.slice(cut)];
    const { calls } = await runStream({ answer: streamingAnswer(pieces) });
    assert.deepEqual(calls, [
      ['OnStreamUpdate', first, streamId],
      ['OnStreamUpdate', delta, streamId],
      ['OnStreamUpdate', last, streamId],
      ['OnStreamComplete', 41, null, streamId],
    ]);
  });

  it('reports a failed stream once, after what arrived', async () => {
    const delta = item({ Role: 2, Type: 4, Text: 'partial' });
    const cases = [
      ['an error status', streamingAnswer(['{"error":"no"}'], { status: 500 }), [], /status 500/],
      ['no connection', new TypeError('Load failed'), [], /connection lost/],
      ['a stream that breaks', streamingAnswer([`${delta}\n`], { breakAfter: true }), [delta], /connection lost/],
      ['a stream that ends early', streamingAnswer([`${delta}\n`]), [delta], /ended early/],
      ['an end record without a thread', streamingAnswer(['{"ThreadId":0}\n']), [], /no thread/],
    ];
    for (const [name, answer, updates, reason] of cases) {
      const { calls } = await runStream({ answer });
      assert.deepEqual(calls.slice(0, -1), updates.map((line) => ['OnStreamUpdate', line, streamId]), name);
      const [method, id, why] = calls.at(-1);
      assert.equal(method, Names.CallbackMethods.OnStreamFailed, name);
      assert.equal(id, streamId, name);
      assert.match(why, reason, name);
    }
  });

  it('goes on when a callback fails, and resolves once the stream has ended', async () => {
    const callback = recordingCallback((method) => method === 'OnStreamUpdate');
    const { calls } = await runStream({ answer: streamingAnswer(['{"Type":4}\n{"Type":4}\n{"ThreadId":2}\n']), callback });
    assert.deepEqual(calls.map(([method]) => method), ['OnStreamUpdate', 'OnStreamUpdate', 'OnStreamComplete']);
  });

  it('refuses an address that is not a server address', async () => {
    const callback = recordingCallback();
    await chat.startAnswerStream('javascript:alert(1)', '{}', null, 'tok', callback, streamId, { fetchImpl: () => assert.fail('no request') });
    assert.equal(callback.calls.at(-1)[0], 'OnStreamFailed');
  });
});

describe('the script bridges', () => {
  afterEach(() => {
    chat.unregisterEngagementBridge();
    chat.unregisterGuidanceBridge();
  });

  it('reach the registered reference with the callback names of the table', async () => {
    const engagementRef = recordingCallback();
    const guidanceRef = recordingCallback();
    chat.registerEngagementBridge(engagementRef);
    chat.registerGuidanceBridge(guidanceRef);
    await engagement.track('citation_open', 12, 'c1', '{"CitationNumber":1}');
    await engagement.fetchFigureAnnotations(4, 5);
    await engagement.openCitationInViewer(9, undefined, 3, 'quote', 'Title');
    await guidance.sendWorkflowMessage('Go', '{"a":"b"}');
    assert.deepEqual(engagementRef.calls, [
      [Names.CallbackMethods.TrackEngagement, 'citation_open', 12, 'c1', '{"CitationNumber":1}'],
      [Names.CallbackMethods.FetchFigureAnnotations, 4, 5],
      [Names.CallbackMethods.OpenCitationInViewer, 9, null, 3, 'quote', 'Title'],
    ]);
    assert.deepEqual(guidanceRef.calls, [[Names.CallbackMethods.SendWorkflowMessage, 'Go', '{"a":"b"}']]);
  });

  it('refuse calls once unregistered, and registration needs a reference', async () => {
    chat.registerEngagementBridge(recordingCallback());
    chat.unregisterEngagementBridge();
    await assert.rejects(engagement.track('x', null, 'k', null), /No engagement bridge/);
    assert.throws(() => chat.registerGuidanceBridge({}), TypeError);
  });
});

describe('transcript, bubble and file chooser', () => {
  const fakePage = useFakeDocument({ beforeEach, afterEach });

  it('scrolls the transcript to its end when there is one', () => {
    assert.equal(chat.scrollToEnd(), false);
    const transcript = fakePage().addElement(Names.ElementIds.ChatTranscript, { scrollTop: 0, scrollHeight: 900 });
    assert.equal(chat.startChat(), true);
    assert.equal(transcript.scrollTop, 900);
  });

  it('shows, hides and toggles the panel; hiding a missing panel does nothing', () => {
    const panel = fakePage().addElement(Names.ElementIds.ChatBubblePanel, { hidden: true });
    assert.equal(chat.toggleBubble(panel.id), true);
    assert.equal(panel.hidden, false);
    chat.hideBubble(panel.id);
    assert.equal(panel.hidden, true);
    chat.showBubble(panel.id);
    assert.equal(panel.hidden, false);
    assert.equal(chat.toggleBubble(panel.id), false);
    assert.doesNotThrow(() => chat.hideBubble('elsewhere'));
    assert.throws(() => chat.toggleBubble('elsewhere'));
  });

  it('opens the chooser of a file input only', () => {
    const input = fakePage().addElement(Names.ElementIds.ChatImageInput, { type: 'file' });
    chat.openFileChooser(input.id);
    assert.equal(input.clicks, 1);
    fakePage().addElement('text', { type: 'text' });
    assert.throws(() => chat.openFileChooser('text'), /No file input/);
  });
});

describe('processed image copies', () => {
  it('read back as plain Base64 until released', async () => {
    const address = keepProcessedCopy(new Blob([new Uint8Array([0xff, 0xd8, 0xff, 0x00, 0x41])], { type: 'image/jpeg' }), 'a.jpg');
    assert.equal(await chat.readProcessedImage(address), Buffer.from([0xff, 0xd8, 0xff, 0x00, 0x41]).toString('base64'));
    assert.equal(chat.releaseProcessedImage(address), true);
    assert.equal(await chat.readProcessedImage(address), null);
    assert.equal(chat.releaseProcessedImage(address), false);
  });

  it('refuse input that is not an image data address', async () => {
    await assert.rejects(chat.processImage('https://example.org/x.png', 'x.png'), TypeError);
  });
});

describe('the chat module', () => {
  it('holds every function the chat input calls on it', () => {
    for (const name of Object.values(Names.ChatModuleFunctions).filter((n) => n !== Names.ChatModuleFunctions.ProcessorProcess)) {
      assert.equal(typeof chat[name], 'function', name);
    }
    assert.equal(typeof chat.createImageProcessor()[Names.ChatModuleFunctions.ProcessorProcess], 'function');
  });
});
