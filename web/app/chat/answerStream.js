// The answer stream: posts the question to the chat-send address and hands every streamed item
// to the chat's callback reference, in order, as it arrives.
//
// Wire format (docs/component-protocol.md): the answer is NDJSON, one JSON object per line; each
// line is one MessageDTO with the server's member names, handed on as the exact line text; the
// last line is the end record {"ThreadId": n} with the thread the server assigned or continued.
// The thread being continued travels as the query value threadId of the send address.
import { nameOf } from '../names.js';

const EndRecordMember = 'ThreadId';

function sendAddress(address, threadId, baseUri) {
  const url = new URL(address, baseUri);
  if (url.protocol !== 'https:' && url.protocol !== 'http:') throw new TypeError(`Not a server address: ${address}`);
  if (threadId !== null && threadId !== undefined) url.searchParams.set('threadId', String(threadId));
  return url.href;
}

// Splits a byte stream into lines of text; a line may arrive in several chunks.
async function* linesOf(body) {
  const decoder = new TextDecoder();
  const reader = body.getReader();
  let pending = '';
  for (;;) {
    const { value, done } = await reader.read();
    pending += done ? decoder.decode() : decoder.decode(value, { stream: true });
    let end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const line = pending.slice(0, end).trim();
      pending = pending.slice(end + 1);
      if (line !== '') yield line;
    }
    if (done) break;
  }
  if (pending.trim() !== '') yield pending.trim();
}

function endRecordOf(line) {
  let parsed;
  try {
    parsed = JSON.parse(line);
  } catch {
    return undefined;
  }
  if (parsed === null || typeof parsed !== 'object' || !Object.hasOwn(parsed, EndRecordMember)) return undefined;
  const threadId = parsed[EndRecordMember];
  return Number.isInteger(threadId) && threadId > 0 ? threadId : null;
}

// Starts one answer. The token stays in this call; it is sent only to `address`. Resolves when
// the stream has ended: completed (OnStreamComplete), or failed (OnStreamFailed with a short
// reason: an error status, a lost connection, a stream that ended without its end record).
// Calls to the callback reference are sent in order without waiting for each answer.
export async function startAnswerStream(address, body, threadId, token, callback, streamId, { fetchImpl = globalThis.fetch, baseUri = globalThis.document?.baseURI } = {}) {
  const pending = [];
  const invoke = (method, ...args) => {
    const call = callback.invokeMethodAsync(nameOf('CallbackMethods', method), ...args);
    pending.push(call.catch(() => {}));
  };
  let failure = null;
  try {
    const response = await fetchImpl(sendAddress(address, threadId, baseUri), {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json', Accept: 'application/x-ndjson' },
      body,
      credentials: 'omit',
      cache: 'no-store',
      redirect: 'error',
    });
    if (!response.ok) {
      failure = `status ${response.status}`;
    } else if (!response.body) {
      failure = 'empty answer';
    } else {
      failure = 'the answer ended early';
      for await (const line of linesOf(response.body)) {
        const assigned = endRecordOf(line);
        if (assigned === undefined) {
          invoke('OnStreamUpdate', line, streamId);
          continue;
        }
        if (assigned === null) {
          failure = 'the answer named no thread';
        } else {
          invoke('OnStreamComplete', assigned, null, streamId);
          failure = null;
        }
        break;
      }
    }
  } catch (error) {
    failure = `connection lost: ${error?.message ?? error}`;
  }
  if (failure !== null) invoke('OnStreamFailed', streamId, failure);
  await Promise.all(pending);
}
