// Drives the benchmark in the page: each operation is a click, timed from the event to the
// paint after the document shows its result, the same way for the framework's component and for
// the vanilla implementation. Results, the first paint and bridge round trips go to the host.
import { HostBridge, MESSAGE_HANDLER } from '../../../web/host/HostBridge.js';

const implementation = document.body.dataset.implementation;
const mode = new URLSearchParams(location.search).get('mode') ?? 'full';

// The framework page's bootstrap owns the bridge session; its messages go out directly.
let bridge = null;
function post(kind, payload) {
  if (bridge) return bridge.request(kind, payload);
  return window.webkit.messageHandlers[MESSAGE_HANDLER].postMessage(`${kind}\n${JSON.stringify(payload)}`);
}

const rows = () => document.querySelectorAll('#tbody tr');

// Resolves once `done()` holds, checking after each change of the document.
function whenDone(done) {
  if (done()) return Promise.resolve();
  return new Promise((resolve) => {
    const observer = new MutationObserver(() => {
      if (!done()) return;
      observer.disconnect();
      resolve();
    });
    observer.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
  });
}

// After the next frame has been drawn.
const nextPaint = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

// Times from the event to the document showing the result, and to the paint after it.
async function timed(click, done) {
  const start = performance.now();
  click();
  await whenDone(done);
  const shown = performance.now() - start;
  await nextPaint();
  return { shown, painted: performance.now() - start };
}

const clickButton = (id) => () => document.getElementById(id).click();

async function run(id, done) {
  await timed(clickButton(id), done);
}

// Untimed: an empty table, then `count` fresh rows.
async function reset(count) {
  if (rows().length !== 0) await run('clear', () => rows().length === 0);
  if (count > 0) await run('run', () => rows().length === count);
}

const labelOf = (index) => rows()[index].querySelector('a.lbl').textContent;
const idOf = (index) => rows()[index].firstChild.textContent;

// Each operation: how to set it up (untimed), what to click, and when its result shows.
const operations = [
  { name: 'create 1,000 rows', runs: 10, setup: () => reset(0),
    click: clickButton('run'), done: () => rows().length === 1000 },
  { name: 'replace 1,000 rows', runs: 10,
    setup: async (state) => { await reset(1000); state.first = idOf(0); },
    click: clickButton('run'), done: (state) => rows().length === 1000 && idOf(0) !== state.first },
  { name: 'update every 10th row', runs: 10,
    setup: async (state) => { await reset(1000); state.label = labelOf(0); },
    click: clickButton('update'), done: (state) => labelOf(0) === `${state.label} !!!` },
  { name: 'select a row', runs: 10, setup: () => reset(1000),
    click: () => rows()[1].querySelector('a.lbl').click(), done: () => rows()[1].className === 'danger' },
  { name: 'swap rows', runs: 10,
    setup: async (state) => { await reset(1000); state.id = idOf(998); },
    click: clickButton('swaprows'), done: (state) => idOf(1) === state.id },
  { name: 'remove a row', runs: 10, setup: () => reset(1000),
    click: () => rows()[1].querySelector('a.remove').click(), done: () => rows().length === 999 },
  { name: 'create 10,000 rows', runs: 3, setup: () => reset(0),
    click: clickButton('runlots'), done: () => rows().length === 10000 },
  { name: 'append 1,000 rows', runs: 5, setup: () => reset(1000),
    click: clickButton('add'), done: () => rows().length === 2000 },
  { name: 'clear 1,000 rows', runs: 10, setup: () => reset(1000),
    click: clickButton('clear'), done: () => rows().length === 0 },
];

async function measureOperations() {
  const results = {};
  for (const operation of operations) {
    const times = { shown: [], painted: [] };
    for (let i = 0; i < operation.runs + 1; i += 1) {
      const state = {};
      await operation.setup(state);
      const { shown, painted } = await timed(operation.click, () => operation.done(state));
      if (i === 0) continue; // the first run warms up
      times.shown.push(shown);
      times.painted.push(painted);
    }
    results[operation.name] = times;
  }
  return results;
}

async function measureRoundTrips(count) {
  const times = [];
  for (let i = 0; i < count; i += 1) {
    const start = performance.now();
    await post('bench.ping', { i });
    times.push(performance.now() - start);
  }
  return times;
}

async function start() {
  if (implementation === 'vanilla') {
    bridge = new HostBridge();
    await bridge.connect();
  }
  await whenDone(() => document.getElementById('run') !== null);
  await nextPaint();
  if (implementation === 'framework') {
    await post('bench.firstPaint', { epochMs: performance.timeOrigin + performance.now() });
  }
  if (mode !== 'full') return;
  const operationTimes = await measureOperations();
  const roundTrips = implementation === 'framework' ? await measureRoundTrips(1000) : [];
  await post('bench.results', { implementation, operations: operationTimes, roundTrips });
  if (implementation === 'framework') location.href = 'vanilla.html?mode=full';
}

start().catch((error) => post('bench.failed', { message: String(error?.stack ?? error) }));
