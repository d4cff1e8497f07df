// The chat's answer stream: posts the question and hands each streamed line to the chat, in
// order. The wire format is in docs/component-protocol.md.
import { nameOf } from '../names.js';

const method = (name) => nameOf('CallbackMethods', name);
const stream = (name) => nameOf('AnswerStream', name);

// What the stream reads from the page's globals is taken once, when the module loads: a script
// that runs later and replaces one of them (fetch above all, which receives the token) is not
// called with the question or the token.
const pageFetch = globalThis.fetch.bind(globalThis);
const PageURL = globalThis.URL;
const PageTextDecoder = globalThis.TextDecoder;
const parseJson = JSON.parse;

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

// Splits the body into lines as it arrives; yields each complete line's text.
async function* linesOf(body) {
  const reader = body.getReader();
  const decoder = new PageTextDecoder();
  let pending = '';
  for (;;) {
    const { value, done } = await reader.read();
    if (done) break;
    pending += decoder.decode(value, { stream: true });
    let end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const line = pending.slice(0, end).replace(/\r$/, '');
      pending = pending.slice(end + 1);
      if (line.trim() !== '') yield line;
    }
  }
  pending += decoder.decode();
  if (pending.trim() !== '') yield pending;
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

// Posts `body` to `address` and streams the answer into `callbacks` (the chat's callback
// reference): OnStreamUpdate per item, OnStreamComplete at the end, OnStreamFailed once when the
// request or the stream fails; an answer aborted by abortAnswerStream ends without a word.
// Resolves when the stream has ended. The token lives only here.
export async function startAnswerStream(address, body, threadId, token, callbacks, streamId, fetchImpl = pageFetch) {
  const target = sendAddress(address, threadId);
  const abort = new AbortController();
  running.set(streamId, abort);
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
    try {
      for await (const line of linesOf(response.body)) {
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
          await callbacks.invokeMethodAsync(method('OnStreamComplete'), threadOf, Number.isSafeInteger(messageId) ? messageId : null, streamId);
          return;
        }
        await callbacks.invokeMethodAsync(method('OnStreamUpdate'), line, streamId);
      }
    } catch (error) {
      if (error instanceof StreamFailure) throw error;
      if (error instanceof TypeError || error?.name === 'AbortError') throw new StreamFailure('network');
      throw error; // a callback failed: the chat is gone or refused the item; stop delivering
    }
    throw new StreamFailure('incomplete');
  } catch (error) {
    if (!(error instanceof StreamFailure) || abort.signal.aborted) return;
    reason = error.message;
  } finally {
    if (running.get(streamId) === abort) running.delete(streamId);
  }
  try {
    await callbacks.invokeMethodAsync(method('OnStreamFailed'), streamId, reason);
  } catch {
    // the chat is gone: nobody is left to tell
  }
}
