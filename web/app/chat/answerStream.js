// The chat's answer stream: posts the question, reads the answer's lines as they arrive and hands
// them to the chat in order. The wire format is in docs/component-protocol.md.
import { nameOf } from '../names.js';

const method = (name) => nameOf('CallbackMethods', name);
const stream = (name) => nameOf('AnswerStream', name);

// The longest line and the longest answer (all its lines) the page reads.
export const MAX_LINE_BYTES = 1024 * 1024;
export const MAX_ANSWER_BYTES = 4 * 1024 * 1024;
// How long a delivery waits for a display frame that a hidden window does not draw.
const FRAME_WAIT_MS = 50;
const NEWLINE = 0x0a;
const CARRIAGE_RETURN = 0x0d;

// What the stream reads from the page's globals is taken once, when the module loads: a script
// that runs later and replaces one of them (fetch above all, which receives the token) is not
// called with the question or the token.
const pageFetch = globalThis.fetch.bind(globalThis);
const PageURL = globalThis.URL;
const PageTextDecoder = globalThis.TextDecoder;
const parseJson = JSON.parse;
const requestFrame = globalThis.requestAnimationFrame?.bind(globalThis);
const startTimer = globalThis.setTimeout.bind(globalThis);

class StreamFailure extends Error {}

// The send address with the thread id as its query value; only http(s) addresses are posted to.
function sendAddress(address, threadId) {
  const url = new PageURL(address);
  if (url.protocol !== 'https:' && url.protocol !== 'http:') throw new TypeError('The send address must be http(s).');
  if (threadId !== null && threadId !== undefined) {
    if (!Number.isSafeInteger(threadId)) throw new TypeError('The thread id must be a whole number.');
    url.searchParams.set(stream('ThreadIdQuery'), String(threadId));
  }
  return url.href;
}

// The text of a line held in pieces of the chunks it arrived in, without its '\r\n' ending.
function decodeLine(decoder, pieces, length) {
  let bytes = pieces[0];
  if (pieces.length > 1) {
    bytes = new Uint8Array(length);
    let offset = 0;
    for (const piece of pieces) {
      bytes.set(piece, offset);
      offset += piece.length;
    }
  }
  if (bytes.length > 0 && bytes[bytes.length - 1] === CARRIAGE_RETURN) bytes = bytes.subarray(0, bytes.length - 1);
  return decoder.decode(bytes);
}

// Splits the body into lines as it arrives: each chunk is searched once for line ends, and a
// line is decoded once, when it is complete. A line longer than MAX_LINE_BYTES is malformed;
// an answer longer than MAX_ANSWER_BYTES ends with what came before the line that crossed it.
async function* linesOf(reader) {
  const decoder = new PageTextDecoder();
  let pieces = [];
  let pending = 0;
  let total = 0;
  const complete = () => {
    total += pending + 1;
    if (total > MAX_ANSWER_BYTES) throw new StreamFailure(stream('TooLongReason'));
    const line = decodeLine(decoder, pieces, pending);
    pieces = [];
    pending = 0;
    return line;
  };
  for (;;) {
    const { value, done } = await reader.read();
    if (done) break;
    let start = 0;
    for (let end = value.indexOf(NEWLINE); end >= 0; end = value.indexOf(NEWLINE, start)) {
      pieces.push(value.subarray(start, end));
      pending += end - start;
      if (pending > MAX_LINE_BYTES) throw new StreamFailure('malformed');
      start = end + 1;
      const line = complete();
      if (line.trim() !== '') yield line;
    }
    if (start < value.length) {
      pieces.push(value.subarray(start));
      pending += value.length - start;
      if (pending > MAX_LINE_BYTES) throw new StreamFailure('malformed');
    }
  }
  if (pending > 0) {
    const line = complete();
    if (line.trim() !== '') yield line;
  }
}

// The requests of the answers still streaming, by stream id, so that an abandoned answer's
// request can be aborted.
const running = new Map();

// Aborts the request of the answer with this stream id; the chat is told nothing more about it.
export function abortAnswerStream(streamId) {
  running.get(streamId)?.abort();
}

function isEndLine(parsed) {
  return parsed !== null && typeof parsed === 'object' && parsed[stream('EndMember')] === true;
}

// Resolves at the next display frame, or after FRAME_WAIT_MS when no frame comes.
function nextFrame() {
  return new Promise((resolve) => {
    requestFrame?.(resolve);
    startTimer(resolve, FRAME_WAIT_MS);
  });
}

// Hands the stream's calls to the chat in order: everything that arrived since the last
// delivery goes in one message (the chat runs the calls one by one, as if each came alone), with
// one delivery on its way at a time and at most one per display frame, so a fast server costs
// the bridge a message per frame, not one per item. The first call the chat refuses ends the
// deliveries, and so does an abort: what is still queued then is never delivered.
class Delivery {
  #callbacks;
  #signal;
  #queue = [];
  #running = null;
  #frame = Promise.resolve();
  #refused = false;

  constructor(callbacks, signal) {
    this.#callbacks = callbacks;
    this.#signal = signal;
  }

  get refused() {
    return this.#refused;
  }

  push(name, ...args) {
    if (this.#refused || this.#signal.aborted) return;
    this.#queue.push([name, ...args]);
    this.#running ??= this.#run();
  }

  // Resolves once every call pushed so far was delivered (or the chat refused one).
  async drained() {
    while (this.#running) await this.#running;
  }

  async #run() {
    try {
      while (this.#queue.length > 0) {
        await this.#frame;
        if (this.#signal.aborted) {
          this.#queue = [];
          break;
        }
        const calls = this.#queue.splice(0);
        this.#frame = nextFrame();
        await this.#callbacks.invokeMethodsAsync(calls);
      }
    } catch {
      // the chat is gone or refused an item: nothing more is delivered
      this.#refused = true;
      this.#queue = [];
    } finally {
      this.#running = null;
    }
  }
}

// Posts `body` to `address` and streams the answer into `callbacks` (the chat's callback
// reference): OnStreamUpdate per item, OnStreamComplete at the end, OnStreamFailed once when the
// request or the stream fails; an answer aborted by abortAnswerStream ends without a word.
// Resolves when the stream has ended and its calls were delivered. The token lives only here.
export async function startAnswerStream(address, body, threadId, token, callbacks, streamId, fetchImpl = pageFetch) {
  const target = sendAddress(address, threadId);
  const abort = new AbortController();
  running.set(streamId, abort);
  const delivery = new Delivery(callbacks, abort.signal);
  let reason = null;
  try {
    let response;
    try {
      // Without prototypes: fetch reads members a script could otherwise answer from
      // Object.prototype, seeing the headers.
      response = await fetchImpl(target, {
        __proto__: null,
        method: 'POST',
        headers: { __proto__: null, Authorization: `Bearer ${token}`, 'Content-Type': 'application/json', Accept: stream('ContentType') },
        body,
        cache: 'no-store',
        credentials: 'omit',
        signal: abort.signal,
      });
    } catch {
      throw new StreamFailure('network');
    }
    if (!response.ok || !response.body) throw new StreamFailure(`status ${response.status}`);
    const reader = response.body.getReader();
    try {
      for await (const line of linesOf(reader)) {
        if (delivery.refused) return;
        let parsed;
        try {
          parsed = parseJson(line);
        } catch {
          throw new StreamFailure('malformed');
        }
        if (isEndLine(parsed)) {
          const threadOf = parsed[stream('ThreadIdMember')];
          if (!Number.isSafeInteger(threadOf) || threadOf <= 0) throw new StreamFailure('malformed');
          const messageId = parsed[stream('MessageIdMember')];
          delivery.push(method('OnStreamComplete'), threadOf, Number.isSafeInteger(messageId) ? messageId : null, streamId);
          return;
        }
        delivery.push(method('OnStreamUpdate'), line, streamId);
      }
    } catch (error) {
      reader.cancel().catch(() => {});
      throw error instanceof StreamFailure ? error : new StreamFailure('network');
    }
    throw new StreamFailure('incomplete');
  } catch (error) {
    if (abort.signal.aborted) return;
    reason = error.message;
  } finally {
    await delivery.drained();
    if (running.get(streamId) === abort) running.delete(streamId);
  }
  if (delivery.refused) return;
  try {
    await callbacks.invokeMethodAsync(method('OnStreamFailed'), streamId, reason);
  } catch {
    // the chat is gone: nobody is left to tell
  }
}
