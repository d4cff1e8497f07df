// What the client benchmarks read about processes: a process and everything it started, their
// memory (PSS from smaps_rollup, which shares each page among the processes that map it), and
// the processes of this run's client (their cache folder is the run's).
import { readdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';

async function parentOf(pid) {
  const stat = await readFile(`/proc/${pid}/stat`, 'utf8').catch(() => null);
  if (stat === null) return null;
  return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
}

async function allPids() {
  return (await readdir('/proc')).filter((entry) => /^\d+$/.test(entry)).map(Number);
}

// `pid` and all its descendants.
export async function processTree(pid) {
  const children = new Map();
  for (const other of await allPids()) {
    const parent = await parentOf(other);
    if (parent === null) continue;
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(other);
  }
  const tree = [];
  const visit = (p) => {
    tree.push(p);
    for (const child of children.get(p) ?? []) visit(child);
  };
  visit(pid);
  return tree;
}

export async function pssKb(pid) {
  const rollup = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8').catch(() => '');
  const match = /^Pss:\s+(\d+) kB/m.exec(rollup);
  return match ? Number(match[1]) : 0;
}

export async function commandOf(pid) {
  const stat = await readFile(`/proc/${pid}/stat`, 'utf8').catch(() => '');
  return /^\d+ \((.*)\) /.exec(stat)?.[1] ?? '';
}

// PSS of `pid` and everything it started, in MiB, in total and by command name.
export async function treePssMiB(pid) {
  const byCommand = {};
  let total = 0;
  for (const p of await processTree(pid)) {
    const kb = await pssKb(p);
    total += kb;
    const name = await commandOf(p);
    byCommand[name] = (byCommand[name] ?? 0) + kb / 1024;
  }
  return { total: total / 1024, byCommand };
}

// Processes called `name` (as /proc shows it, 15 characters at most) whose environment has
// XDG_CACHE_HOME=`cacheFolder`: the ones of this run.
export async function ownProcesses(name, cacheFolder) {
  const own = [];
  for (const pid of await allPids()) {
    if ((await commandOf(pid)) !== name) continue;
    const environment = await readFile(`/proc/${pid}/environ`, 'utf8').catch(() => '');
    if (environment.split('\0').includes(`XDG_CACHE_HOME=${cacheFolder}`)) own.push(pid);
  }
  return own;
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// The machine's load average over the last minute.
export async function loadAverage() {
  return Number((await readFile('/proc/loadavg', 'utf8')).split(' ')[0]);
}

// Measures the BEFORE build (when named) and then this one with `measureBuild(binary, label,
// lines)`, between the load averages; prints the lines and writes them to `artifact`.
export async function measureBuilds(artifact, measureBuild) {
  const lines = [`load average at the start: ${await loadAverage()}`];
  if (process.env.BEFORE) await measureBuild(process.env.BEFORE, 'before', lines);
  await measureBuild(process.env.VELMORA_E2E_CLIENT, process.env.BEFORE ? 'after' : 'client', lines);
  lines.push(`load average at the end: ${await loadAverage()}`);
  const text = lines.join('\n');
  console.log(text);
  await writeFile(path.join(process.env.VELMORA_E2E_ARTIFACTS, artifact), `${text}\n`);
}
