// The page's cost of a streamed answer delta in the real view, for docs/performance.md (not a
// test: run it through run-e2e.sh by hand). In the client's own page (the login page is enough:
// the bundle defines the Markdown element), an answer element is filled with an answer of
// 1,000 or 50,000 characters made of paragraphs with citations, then 2,000 deltas of four
// characters are appended to its text as the patch applier appends to an attribute (handed to
// the element's append hook when it has one, else the whole value set again). Two figures per
// length:
// - work per delta: the append, the element's render of the open block and the
//   style and layout it causes, run back to back (the element's frame callback called at once);
//   the total over all deltas divided by their number, since the page clock is coarse;
// - latency per delta: from the append to the laid-out element after the element's own frame
//   callback, median and 95th percentile of 200 deltas (this includes the wait for the frame).
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { it } from 'node:test';

import { startClient } from '../client.mjs';

const DELTAS = 2000;
const LATENCY_SAMPLES = 200;

function pageBenchmark(tag, finalLength, deltas, latencySamples) {
  const paragraph = (i) =>
    `Paragraph ${i} says what the guideline recommends for this patient group and when to review it ` +
    `<citation title="Guide ${i % 7}" resource="${i % 7}" page="${i % 40}">Review within four weeks.</citation>.\n\n`;
  const prefillLength = finalLength - deltas * 4;
  let prefill = '';
  for (let i = 0; prefill.length < prefillLength; i += 1) prefill += paragraph(i);
  prefill = prefill.slice(0, prefillLength - 2) + '\n\n';
  const words = 'dose risk time rate ';
  const delta = (i) => ((i + 1) % 100 === 0 ? '\n\n  ' : words.slice((i % 5) * 4, (i % 5) * 4 + 4));

  const element = document.createElement(tag);
  element.setAttribute('streaming', 'true');
  element.setAttribute('message-id', '1');
  element.setAttribute('tail', '');
  element.setAttribute('text', prefill);
  document.body.append(element);
  element.render();

  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  return (async () => {
    await frame();
    // The patch applier's attribute append: the piece handed to the element if it takes it,
    // otherwise the old value read back, the delta added and the whole value set.
    const hook = Symbol.for('velmora.appendToAttribute');
    const append = (i) => {
      if (element[hook]?.('text', delta(i)) !== true) element.setAttribute('text', (element.getAttribute('text') ?? '') + delta(i));
    };
    const started = performance.now();
    for (let i = 0; i < deltas; i += 1) {
      append(i);
      element.render();
      void element.offsetHeight;
    }
    const workMs = (performance.now() - started) / deltas;
    await frame();

    const latencies = [];
    for (let i = 0; i < latencySamples; i += 1) {
      const rendered = new Promise((resolve) => element.addEventListener('velmora-rendered', resolve, { once: true }));
      const sent = performance.now();
      append(i);
      await rendered;
      void element.offsetHeight;
      latencies.push(performance.now() - sent);
    }
    latencies.sort((a, b) => a - b);
    element.remove();
    return {
      length: prefill.length,
      workMs,
      medianMs: latencies[Math.floor(latencies.length / 2)],
      p95Ms: latencies[Math.floor(latencies.length * 0.95)],
    };
  })();
}

async function measure(session, finalLength) {
  await session.execute(
    `window.__answerBench = null;
     (${pageBenchmark})(arguments[0], arguments[1], arguments[2], arguments[3])
       .then((result) => { window.__answerBench = result; },
             (error) => { window.__answerBench = { error: String(error) }; });`,
    ['velmora-markdown', finalLength, DELTAS, LATENCY_SAMPLES]);
  let result = null;
  await session.waitFor(`the page benchmark at ${finalLength}`, async () => {
    result = await session.execute('return window.__answerBench');
    return result !== null;
  }, 120000);
  if (result.error) throw new Error(result.error);
  return result;
}

it('measures the page cost of a streamed delta at 1,000 and 50,000 characters', async () => {
  const session = await startClient();
  try {
    await session.waitFor('the page', () =>
      session.execute('return customElements.get("velmora-markdown") !== undefined'), 30000);
    await measure(session, 9000);  // warm-up
    const rows = [];
    for (const length of [1000, 50000]) rows.push(await measure(session, length + DELTAS * 4));  // starts at `length`
    const [short, long] = rows;
    const format = (r) => `${r.length} chars: work ${r.workMs.toFixed(3)} ms/delta, ` +
      `latency median ${r.medianMs.toFixed(1)} ms, p95 ${r.p95Ms.toFixed(1)} ms`;
    const report = `${format(short)}\n${format(long)}\n` +
      `work ratio long:short ${(long.workMs / short.workMs).toFixed(2)}\n`;
    console.log(report);
    await writeFile(path.join(process.env.VELMORA_E2E_ARTIFACTS, 'answer-page-deltas.txt'), report);
  } finally {
    await session.quit();
  }
});
