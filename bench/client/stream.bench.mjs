// Keeping up with a fast server, for docs/performance.md. A benchmark, not a test: run it with
// bench/client/run.sh stream (with BEFORE=<client binary> it measures that build first, in the
// same run). The dev server answers with about DELTAS deltas of four
// characters, all at once (no pause between lines). Two ways to show them, alternating, RUNS of
// each after a warm-up, medians:
//   - the client: a question sent through the input box, timed in the page from the send to the
//     answer filed and rendered (its Markdown element out of streaming with the whole text, after
//     its render and the next paint); the page's messages to the host and the display frames
//     during the stream are counted;
//   - the page-only twin: in the same page, the same request posted by page script, each delta
//     appended to a Markdown element as the patch applier appends (no bridge, no C++), the
//     element then switched out of streaming as filing does, timed the same way.
import { it } from 'node:test';

import { devServer, startClient } from '../../tests/e2e/client.mjs';
import { clearKeyring, seedMemberSession, ViewerClient } from '../../tests/e2e/journeys/libraryHelpers.mjs';
import { measureBuilds, median } from './processes.mjs';

const DELTAS = 2000;
const RUNS = 5;

// In the page: counts the page's messages to the host and the display frames until stopped.
// In the page: counts the page's messages to the host, its callback calls among them by the
// display frame they were sent in (the document timeline's time, which every frame sets), and
// the frames, until stopped.
const COUNTERS = `
  const endpoint = window.webkit.messageHandlers.velmora;
  const post = endpoint.postMessage.bind(endpoint);
  const counts = { messages: 0, callbackMessages: 0, frames: 0, busiestFrame: 0, running: true };
  const perFrame = new Map();
  endpoint.postMessage = (text) => {
    counts.messages += 1;
    if (/"js\\.callbacks?"/.test(String(text))) {
      counts.callbackMessages += 1;
      const frame = document.timeline.currentTime;
      perFrame.set(frame, (perFrame.get(frame) ?? 0) + 1);
      counts.busiestFrame = Math.max(counts.busiestFrame, perFrame.get(frame));
    }
    return post(text);
  };
  const tick = () => {
    counts.frames += 1;
    if (counts.running) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  const stopCounting = () => { counts.running = false; endpoint.postMessage = post; return counts; };
`;

// In the page: resolves with the time the answer element `isDone` accepts has rendered and painted.
const WAIT_FOR_ANSWER = `
  const painted = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const answerShown = (isDone) => new Promise((resolve) => {
    const check = (event) => {
      if (!isDone(event.target)) return;
      document.removeEventListener('velmora-rendered', check, true);
      painted().then(() => resolve(performance.now()));
    };
    document.addEventListener('velmora-rendered', check, true);
  });
`;

async function clientRun(client, question) {
  return client.execute(
    `${COUNTERS}${WAIT_FOR_ANSWER}
     const [question, minimumLength] = args;
     const box = document.querySelector('#velmora-chat-input-text');
     const done = answerShown((element) => element.getAttribute('streaming') === 'false' &&
       element.text.length >= minimumLength && element.text.includes(question));
     box.value = question;
     box.dispatchEvent(new Event('change', { bubbles: true }));
     await new Promise((resolve) => setTimeout(resolve, 50));
     const started = performance.now();
     document.querySelector('.chat-input__send').click();
     const shown = await done;
     const tally = stopCounting();
     return { ms: shown - started, ...tally };`,
    question,
    DELTAS * 4 - 100,
  );
}

async function twinRun(client, address, token, question) {
  return client.execute(
    `${WAIT_FOR_ANSWER}
     const [address, token, question, minimumLength] = args;
     const hook = Symbol.for('velmora.appendToAttribute');
     // Over the chat, where the answer would be, at the chat's width.
     const list = document.querySelector('.chat-messages__list');
     const frame = document.createElement('div');
     frame.className = 'chat-messages';
     Object.assign(frame.style, { position: 'fixed', inset: '0', overflow: 'auto', background: 'Canvas',
       zIndex: '1000', padding: '16px', boxSizing: 'border-box', width: list.clientWidth + 'px' });
     const element = document.createElement('velmora-markdown');
     element.setAttribute('streaming', 'true');
     element.setAttribute('tail', '');
     element.setAttribute('text', '');
     frame.append(element);
     document.body.append(frame);
     const done = answerShown((target) => target === element &&
       element.getAttribute('streaming') === 'false' && element.text.length >= minimumLength);
     const started = performance.now();
     const response = await fetch(address, {
       method: 'POST',
       headers: { Authorization: 'Bearer ' + token, 'Content-Type': 'application/json' },
       body: JSON.stringify({ text: question }),
     });
     const reader = response.body.getReader();
     const decoder = new TextDecoder();
     let pending = '';
     for (;;) {
       const { value, done: ended } = await reader.read();
       if (ended) break;
       pending += decoder.decode(value, { stream: true });
       let end;
       while ((end = pending.indexOf('\\n')) >= 0) {
         const item = JSON.parse(pending.slice(0, end));
         pending = pending.slice(end + 1);
         if (item.Type === 4 && element[hook]('text', item.Text) !== true) throw new Error('no append hook');
       }
     }
     element.setAttribute('text', element.text);
     element.setAttribute('streaming', 'false');
     const shown = await done;
     frame.remove();
     return { ms: shown - started };`,
    address,
    token,
    question,
    DELTAS * 4 - 100,
  );
}

// One client build: RUNS of the client and of the twin, alternating, after a warm-up of each.
async function measureBuild(binary, label, lines) {
  const client = new ViewerClient(await startClient({ binary }));
  await client.waitForElement('#velmora-chat-input-text');
  // A build that shows one delta per frame needs more than WebDriver's 30 s for the answer.
  await client.session.setScriptTimeout(300000);
  await devServer.stream({ paceMs: 0, stopAfterItems: -1, deltas: DELTAS });
  const issued = await devServer.session('member');
  const address = new URL('api/v1/chat/send', devServer.address).href;
  const clientRuns = [];
  const twinRuns = [];
  for (let i = 0; i <= RUNS; i += 1) {
    const asClient = () => clientRun(client, `Question ${i} of the client`);
    const asTwin = () => twinRun(client, address, issued.accessToken, `Question ${i} of the twin`);
    const [a, b] = i % 2 === 0 ? [await asClient(), await asTwin()] : [await asTwin(), await asClient()];
    if (i === 0) continue;
    clientRuns.push(i % 2 === 0 ? a : b);
    twinRuns.push(i % 2 === 0 ? b : a);
  }
  await client.quit();
  const clientMs = median(clientRuns.map((r) => r.ms));
  const twinMs = median(twinRuns.map((r) => r.ms));
  lines.push(`${label}: ${DELTAS} deltas at once: client ${Math.round(clientMs)} ms (${clientRuns.map((r) => Math.round(r.ms)).join(', ')}), ` +
    `page-only twin ${Math.round(twinMs)} ms (${twinRuns.map((r) => Math.round(r.ms)).join(', ')}), ratio ${(clientMs / twinMs).toFixed(2)}`);
  lines.push(`${label}: the page's messages to the host during a stream ${clientRuns.map((r) => r.messages).join(', ')} ` +
    `(callback calls ${clientRuns.map((r) => r.callbackMessages).join(', ')}) over ${clientRuns.map((r) => r.frames).join(', ')} frames; ` +
    `most callback calls in one frame: ${Math.max(...clientRuns.map((r) => r.busiestFrame))}`);
}

it('measures a fast answer in the client against the page-only twin', { timeout: 1800000 }, async () => {
  await devServer.reset();
  await clearKeyring();
  await seedMemberSession();
  await measureBuilds('stream.txt', measureBuild);
});
