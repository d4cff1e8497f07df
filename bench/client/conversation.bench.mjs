// Long conversations, for docs/performance.md. A benchmark, not a test: run it with
// bench/client/run.sh conversation (with BEFORE=<client binary> it measures that build first, in
// the same run). A signed-in member asks ANSWERS questions through the input
// box in one thread (the dev server answers at once with its sample answer: two progress
// phases, citations, a follow-up suggestion list); then starts a new chat, opens the long
// thread again from the history and asks a few more. Figures:
//   - a question-and-answer cycle: from the send to the answer filed and painted, the follow-up
//     suggestions shown and the input box open again; the first SAMPLE cycles against the last
//     SAMPLE, and against SAMPLE cycles in the thread loaded from the history;
//   - a key typed in the input box to its paint (median of KEYS keys) in the empty chat, at the
//     end of the grown thread and in the loaded one;
//   - memory (PSS) of the client and everything it started: the empty chat, every STEP answers,
//     after a new chat and LATER_MS after it, after loading the thread.
import { it } from 'node:test';

import { clientFolders, devServer, startClient } from '../../tests/e2e/client.mjs';
import { clearKeyring, seedMemberSession, ViewerClient } from '../../tests/e2e/journeys/libraryHelpers.mjs';
import { measureBuilds, median, ownProcesses, treePssMiB } from './processes.mjs';

// CONVERSATION_ANSWERS asks fewer (a multiple of 20 and of STEP) when a run must be short.
const ANSWERS = Number(process.env.CONVERSATION_ANSWERS) || 200;
const SAMPLE = 10;
const STEP = 50;
const KEYS = 15;
const LATER_MS = 30000;
const TEXT_AREA = '#velmora-chat-input-text';

// One cycle in the page: the send, then the answer filed and painted, the suggestions back and
// the input box open. Resolves with the milliseconds it took.
function cycle(client, question) {
  return client.execute(
    `const [question] = args;
     const painted = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
     const box = document.querySelector(${JSON.stringify(TEXT_AREA)});
     let filed = false;
     const onRendered = (event) => {
       const element = event.target;
       if (element.getAttribute('streaming') === 'false' && element.text.includes(question)) filed = true;
     };
     document.addEventListener('velmora-rendered', onRendered, true);
     box.value = question;
     box.dispatchEvent(new Event('change', { bubbles: true }));
     await painted();
     const started = performance.now();
     document.querySelector('.chat-input__send').click();
     // The suggestions of the previous answer go at the send; the new ones come after filing.
     await new Promise((resolve) => {
       const ready = () => filed && !box.readOnly && document.querySelector('.chat-suggestions__item') !== null;
       const look = () => (ready() ? resolve() : setTimeout(look, 1));
       setTimeout(look, 1);
     });
     await painted();
     document.removeEventListener('velmora-rendered', onRendered, true);
     return performance.now() - started;`,
    question,
  );
}

// A key typed through WebDriver, timed in the page from its keydown to the paint after its input.
async function keyToPaint(client) {
  const box = await client.session.find(TEXT_AREA);
  const times = [];
  for (let i = 0; i < KEYS; i += 1) {
    await client.execute(
      `const box = document.querySelector(${JSON.stringify(TEXT_AREA)});
       window.keySample = new Promise((resolve) => {
         let down = null;
         box.addEventListener('keydown', () => { down = performance.now(); }, { once: true });
         box.addEventListener('input', () => requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - down), 0)), { once: true });
       });`,
    );
    await box.sendKeys('k');
    times.push(await client.execute('return window.keySample;'));
  }
  await client.execute(
    `const box = document.querySelector(${JSON.stringify(TEXT_AREA)});
     box.value = '';
     box.dispatchEvent(new Event('input', { bubbles: true }));
     box.dispatchEvent(new Event('change', { bubbles: true }));`,
  );
  return median(times);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function memory() {
  await sleep(3000);
  const [pid] = await ownProcesses('velmora', clientFolders.cache);
  const tree = await treePssMiB(pid);
  return { total: tree.total, web: tree.byCommand.WebKitWebProces ?? 0, app: tree.byCommand.velmora ?? 0 };
}

const mib = (m) => `${m.total.toFixed(0)} MiB (web ${m.web.toFixed(0)}, app ${m.app.toFixed(0)})`;

// One client build through the whole conversation; its figures go into `lines`, each line led
// by `label`.
async function measureBuild(binary, label, lines) {
  await devServer.reset();
  await clearKeyring();
  await seedMemberSession();
  const client = new ViewerClient(await startClient({ binary }));
  await client.waitForElement(TEXT_AREA);
  await devServer.stream({ paceMs: 0, stopAfterItems: -1 });
  const say = (line) => lines.push(`${label}: ${line}`);

  const emptyKey = await keyToPaint(client);
  const empty = await memory();
  const memoryAt = [[0, empty]];
  const cycles = [];
  for (let n = 1; n <= ANSWERS; n += 1) {
    cycles.push(await cycle(client, `Question number ${n} about the dose`));
    if (n % STEP === 0) memoryAt.push([n, await memory()]);
  }
  const grownKey = await keyToPaint(client);

  // A new chat, then the long thread again from the history.
  await (await client.session.find('.chat-header__new')).click();
  await client.session.waitFor('the empty chat', () => client.execute(
    'return document.querySelectorAll(".chat-message").length === 0;'));
  const afterNewChat = await memory();
  await sleep(LATER_MS);
  const laterAfterNewChat = await memory();
  await (await client.session.find('.chat-header__history')).click();
  await client.waitForElement('.thread-history__open');
  const loadStarted = Date.now();
  await (await client.session.find('.thread-history__row .thread-history__open')).click();
  await client.session.waitFor('the long thread', () => client.execute(
    'return document.querySelectorAll("velmora-markdown").length >= arguments[0];', [ANSWERS]), 120000);
  const loadMs = Date.now() - loadStarted;
  const loaded = await memory();
  const loadedKey = await keyToPaint(client);
  const loadedCycles = [];
  for (let n = 1; n <= SAMPLE; n += 1) loadedCycles.push(await cycle(client, `Loaded thread question ${n}`));
  await client.quit();

  const first = median(cycles.slice(0, SAMPLE));
  const last = median(cycles.slice(-SAMPLE));
  const inLoaded = median(loadedCycles);
  say(`cycle, median of ${SAMPLE}: answers 1-${SAMPLE} ${first.toFixed(0)} ms, ` +
    `answers ${ANSWERS - SAMPLE + 1}-${ANSWERS} ${last.toFixed(0)} ms (ratio ${(last / first).toFixed(2)}), ` +
    `in the thread loaded from the history ${inLoaded.toFixed(0)} ms (ratio ${(inLoaded / first).toFixed(2)})`);
  say(`cycles by 20 answers (medians): ${Array.from({ length: ANSWERS / 20 }, (_, i) =>
    median(cycles.slice(i * 20, i * 20 + 20)).toFixed(0)).join(', ')} ms`);
  say(`key to paint, median of ${KEYS}: empty chat ${emptyKey.toFixed(1)} ms, after ${ANSWERS} answers ` +
    `${grownKey.toFixed(1)} ms (ratio ${(grownKey / emptyKey).toFixed(2)}), loaded thread ${loadedKey.toFixed(1)} ms ` +
    `(ratio ${(loadedKey / emptyKey).toFixed(2)})`);
  say(`memory: ${memoryAt.map(([n, m]) => `${n} answers ${mib(m)}`).join('; ')}`);
  const steps = memoryAt.slice(1).map(([n, m], i) => ((m.total - memoryAt[i][1].total) / (n - memoryAt[i][0])) * 1024);
  say(`memory per answer by ${STEP}: ${steps.map((kib) => `${kib.toFixed(0)} KiB`).join(', ')}`);
  say(`after "New chat": ${mib(afterNewChat)}, ${LATER_MS / 1000} s later ${mib(laterAfterNewChat)} ` +
    `(empty chat ${mib(empty)}); the thread loaded from the history in ${loadMs} ms: ${mib(loaded)}`);
}

it('measures a conversation of many answers', { timeout: 7200000 }, async () => {
  await measureBuilds('conversation.txt', measureBuild);
});
