// Start-up and idle memory of the real client, side by side with the bare window that has the
// client's view settings (bench/client/bare-window.c), for docs/performance.md. A benchmark, not a
// test: run it with bench/client/run.sh startup (with BEFORE=<client binary> that build is started
// too, in turn with this one and the bare window). The client runs as a member starts it (no
// automation), writing its first-paint stamps (VELMORA_FIRST_PAINT_STAMP).
//   - start-up: process start → the login form painted (nobody signed in) and → the start page's
//     input box painted (a member signed in), against the bare window's process start → first
//     paint; six runs of each, alternating, the first of each a warm-up; medians of five;
//   - idle memory: PSS of the signed-in client and everything it started, on the start page
//     after IDLE_SECONDS, against the bare window's after the same time.
import { spawn, execFile } from 'node:child_process';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { it } from 'node:test';

import { clientFolders, devServer, seedSession } from '../../tests/e2e/client.mjs';
import { clearKeyring } from '../../tests/e2e/journeys/memberSession.mjs';
import { loadAverage, median, treePssMiB } from './processes.mjs';

const run = promisify(execFile);
const RUNS = 6;
const IDLE_SECONDS = 5;
const here = path.dirname(new URL(import.meta.url).pathname);
const work = clientFolders.work;

async function buildBareWindow() {
  const binary = path.join(work, 'bare-window');
  const { stdout } = await run('pkg-config', ['--cflags', '--libs', 'gtk+-3.0', 'webkit2gtk-4.1']);
  await run('cc', ['-O2', path.join(here, 'bare-window.c'), '-o', binary, ...stdout.trim().split(/\s+/)]);
  return binary;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function exited(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) resolve();
    else child.once('exit', resolve);
  });
}

async function stop(child) {
  child.kill('SIGTERM');
  await Promise.race([exited(child), sleep(10000)]);
  if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
  await exited(child);
}

// Stops `child` (with `idle`, after IDLE_SECONDS, reading its memory first) and gives its figures.
async function finish(child, ms, idle) {
  let memory = null;
  if (idle) {
    await sleep(IDLE_SECONDS * 1000);
    memory = await treePssMiB(child.pid);
  }
  await stop(child);
  return { ms, memory };
}

// The bare window's first paint, and with `idle` its memory after IDLE_SECONDS.
async function runBare(binary, idle = false) {
  const child = spawn(binary, idle ? ['--idle', String(IDLE_SECONDS + 30)] : [], { stdio: ['ignore', 'pipe', 'ignore'] });
  let output = '';
  child.stdout.on('data', (data) => { output += data; });
  while (!/first-paint (\d+\.\d+)/.test(output)) {
    if (child.exitCode !== null) throw new Error('the bare window ended before its first paint');
    await sleep(10);
  }
  const ms = Number(/first-paint (\d+\.\d+)/.exec(output)[1]);
  return finish(child, ms, idle);
}

// The client's stamp of `event`, and with `idle` its memory after IDLE_SECONDS on that screen.
async function runClient(binary, event, signedIn, idle = false) {
  await devServer.reset();
  await clearKeyring();
  if (signedIn) await seedSession('member');
  const stamps = path.join(work, 'stamps.txt');
  await writeFile(stamps, '');
  const child = spawn(binary, [], {
    env: { ...process.env, VELMORA_FIRST_PAINT_STAMP: stamps },
    stdio: 'ignore',
  });
  const deadline = Date.now() + 120000;
  let ms = null;
  while (ms === null) {
    if (child.exitCode !== null) throw new Error(`the client ended before its ${event} stamp`);
    if (Date.now() > deadline) throw new Error(`no ${event} stamp within two minutes`);
    const line = (await readFile(stamps, 'utf8')).split('\n').find((l) => l.startsWith(`${event} `));
    if (line) ms = Number(line.split(' ')[1]);
    else await sleep(10);
  }
  return finish(child, ms, idle);
}

const round = (value) => Math.round(value);
const byCommand = (memory) =>
  Object.entries(memory.byCommand)
    .filter(([, mib]) => mib >= 1)
    .map(([name, mib]) => `${name} ${mib.toFixed(0)}`)
    .join(', ');

it('measures start-up and idle memory beside the bare window', { timeout: 3600000 }, async () => {
  const bare = await buildBareWindow();
  const lines = [`load average at the start: ${await loadAverage()}`];
  const screens = [
    { name: 'login form, nobody signed in', event: 'login-form', signedIn: false },
    { name: "start page's input box, member signed in", event: 'start-input', signedIn: true },
  ];
  // The client builds measured: this one, and with BEFORE the other one first.
  const clients = [
    ...(process.env.BEFORE ? [{ label: 'before', binary: process.env.BEFORE }] : []),
    { label: process.env.BEFORE ? 'after' : 'client', binary: process.env.VELMORA_E2E_CLIENT },
  ];
  for (const screen of screens) {
    const starters = [
      { label: 'bare window', start: () => runBare(bare) },
      ...clients.map(({ label, binary }) => ({ label, start: () => runClient(binary, screen.event, screen.signedIn) })),
    ];
    const times = new Map(starters.map(({ label }) => [label, []]));
    for (let i = 0; i < RUNS; i += 1) {
      // In turn, each starter first in one run out of as many as there are starters.
      for (let k = 0; k < starters.length; k += 1) {
        const { label, start } = starters[(i + k) % starters.length];
        const { ms } = await start();
        if (i > 0) times.get(label).push(ms);
      }
    }
    const bareMedian = median(times.get('bare window'));
    lines.push(`${screen.name}: ${[...times].map(([label, list]) =>
      `${label} ${round(median(list))} ms (${list.map(round).join(', ')})` +
      (label === 'bare window' ? '' : `, ratio ${(median(list) / bareMedian).toFixed(2)}`)).join('; ')}`);
  }

  const bareIdle = await runBare(bare, true);
  lines.push(`idle PSS: bare window ${bareIdle.memory.total.toFixed(0)} MiB (${byCommand(bareIdle.memory)})`);
  for (const { label, binary } of clients) {
    const clientIdle = await runClient(binary, 'start-input', true, true);
    lines.push(`idle PSS: ${label} on the start page ${clientIdle.memory.total.toFixed(0)} MiB (${byCommand(clientIdle.memory)}), ` +
      `${(clientIdle.memory.total - bareIdle.memory.total).toFixed(0)} MiB above the bare window`);
  }
  lines.push(`load average at the end: ${await loadAverage()}`);

  const text = lines.join('\n');
  console.log(text);
  await writeFile(path.join(process.env.VELMORA_E2E_ARTIFACTS, 'startup.txt'), `${text}\n`);
});
