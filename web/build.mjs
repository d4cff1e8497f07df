// Bundles page scripts and styles with esbuild and copies static files into one output folder.
//
//   node web/build.mjs --outdir DIR [--entry out.js=src.js]... [--copy out.html=src.html]...
//
// Without --entry/--copy it builds the client's page: the host page, its script and styles.
// Paths of sources are relative to the project folder.
import * as esbuild from 'esbuild';
import { copyFile, mkdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const projectDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

const defaults = {
  entries: ['app.js=web/host/main.js', 'app.css=web/host/app.css'],
  copies: ['index.html=web/host/index.html'],
};

function parseArguments(argv) {
  const options = { outdir: path.join(projectDir, 'web', 'dist'), entries: [], copies: [] };
  for (let i = 0; i < argv.length; i += 1) {
    const name = argv[i];
    const value = argv[i + 1];
    if (value === undefined) throw new Error(`${name} needs a value`);
    i += 1;
    if (name === '--outdir') options.outdir = path.resolve(value);
    else if (name === '--entry') options.entries.push(value);
    else if (name === '--copy') options.copies.push(value);
    else throw new Error(`unknown option: ${name}`);
  }
  if (options.entries.length === 0 && options.copies.length === 0) {
    options.entries = defaults.entries;
    options.copies = defaults.copies;
  }
  return options;
}

function splitPair(pair) {
  const at = pair.indexOf('=');
  if (at <= 0) throw new Error(`expected out=source, got: ${pair}`);
  return { out: pair.slice(0, at), source: path.resolve(projectDir, pair.slice(at + 1)) };
}

async function bundle(entry, outdir) {
  await esbuild.build({
    entryPoints: [entry.source],
    outfile: path.join(outdir, entry.out),
    bundle: true,
    format: entry.out.endsWith('.js') ? 'esm' : undefined,
    target: ['safari16'],
    minify: true,
    legalComments: 'eof',
    logLevel: 'warning',
    absWorkingDir: projectDir,
  });
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  await mkdir(options.outdir, { recursive: true });
  for (const entry of options.entries.map(splitPair)) await bundle(entry, options.outdir);
  for (const copy of options.copies.map(splitPair)) {
    const target = path.join(options.outdir, copy.out);
    await mkdir(path.dirname(target), { recursive: true });
    await copyFile(copy.source, target);
  }
}

main().catch((error) => {
  console.error(`web/build.mjs: ${error.message}`);
  process.exit(1);
});
