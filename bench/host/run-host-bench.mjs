// Runs the host benchmark app in its three modes and prints the results as Markdown tables.
//   node bench/host/run-host-bench.mjs BENCH_BINARY   (inside run-host-bench.sh's session)
import { spawn } from 'node:child_process';

const binary = process.argv[2];
const startupRuns = 6; // the first one warms the caches and is not counted

function runApp(mode) {
  return new Promise((resolve, reject) => {
    const spawnedAt = Date.now();
    const child = spawn(binary, ['--mode', mode], { stdio: ['ignore', 'pipe', 'pipe'] });
    let errors = '';
    child.stderr.on('data', (data) => {
      errors += data;
    });
    const lines = [];
    let buffer = '';
    child.stdout.on('data', (data) => {
      buffer += data;
      let newline;
      while ((newline = buffer.indexOf('\n')) >= 0) {
        lines.push(buffer.slice(0, newline));
        buffer = buffer.slice(newline + 1);
      }
    });
    const timer = setTimeout(() => child.kill('SIGKILL'), 600000);
    child.on('exit', (code) => {
      clearTimeout(timer);
      const results = lines.filter((line) => line.startsWith('BENCH-'));
      const failed = results.find((line) => line.startsWith('BENCH-FAILED'));
      if (failed || code !== 0) reject(new Error(`${mode}: exit ${code} ${failed ?? ''}\n${errors}`));
      else resolve({ spawnedAt, results });
    });
  });
}

const payload = (results, tag) => results.filter((l) => l.startsWith(`${tag} `)).map((l) => JSON.parse(l.slice(tag.length + 1)));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => value.toFixed(value < 10 ? 2 : 1);

async function main() {
  const startups = [];
  for (let i = 0; i < startupRuns; i += 1) {
    const { spawnedAt, results } = await runApp('startup');
    const [{ epochMs }] = payload(results, 'BENCH-FIRST-PAINT');
    if (i > 0) startups.push(epochMs - spawnedAt);
  }
  const memory = payload((await runApp('memory')).results, 'BENCH-MEMORY')[0];
  const full = (await runApp('full')).results;
  const [framework, vanilla] = ['framework', 'vanilla'].map((name) =>
    payload(full, 'BENCH-RESULT').find((result) => result.implementation === name));

  console.log('### Start-up and memory\n');
  console.log('| measurement | value |\n|---|---|');
  console.log(`| process start → first paint of the root component, warm (median of ${startups.length}) | ${ms(median(startups))} ms (min ${ms(Math.min(...startups))}, max ${ms(Math.max(...startups))}) |`);
  console.log(`| PSS of all the client's processes at idle | ${(memory.totalKiB / 1024).toFixed(1)} MiB |`);
  const byName = {};
  for (const process of memory.processes) byName[process.name] = (byName[process.name] ?? 0) + process.pssKiB;
  for (const [name, kib] of Object.entries(byName).sort((a, b) => b[1] - a[1])) {
    console.log(`| — ${name} | ${(kib / 1024).toFixed(1)} MiB |`);
  }
  for (const [measure, title] of [['painted', 'event → next paint'], ['shown', 'event → result in the document']]) {
    console.log(`\n### Operations, ${title} (median ms)\n`);
    console.log('| operation | framework | vanilla JS | ratio |\n|---|---|---|---|');
    for (const [name, times] of Object.entries(framework.operations)) {
      const ours = median(times[measure]);
      const theirs = median(vanilla.operations[name][measure]);
      console.log(`| ${name} | ${ms(ours)} | ${ms(theirs)} | ${(ours / theirs).toFixed(2)} |`);
    }
  }
  const [trips] = payload(full, 'BENCH-ROUNDTRIP');
  const pageTrips = framework.roundTrips;
  console.log('\n### Bridge round trip (page → C++ → page)\n');
  console.log('| median | p99 | samples | mean seen by the page |\n|---|---|---|---|');
  const pageMean = pageTrips.reduce((sum, t) => sum + t, 0) / pageTrips.length;
  console.log(`| ${trips.medianUs.toFixed(0)} µs | ${trips.p99Us.toFixed(0)} µs | ${trips.samples} | ${(pageMean * 1000).toFixed(0)} µs |`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
