// Bundles page scripts and styles with esbuild, copies static files and whole folders into one
// output folder, and packs that folder into one file for the C++ build to embed.
//
//   node web/build.mjs --outdir DIR [--entry out.js=src.js]... [--copy out.html=src.html]...
//                      [--folder out/dir=src/dir]... [--sprite page.html=names.json]... [--pack FILE]
//
// Script entries are bundled together with code splitting: code that several entries import
// lives once, in a shared chunk under chunks/, so a module imported by path at run time
// ("/app/chat.js") is the same instance the page's main script uses. A sprite of the icons a names
// table lists (web/iconSprite.mjs, from the lucide-static package) goes into a copied page. Without --entry, --copy or
// --folder it builds the client's page. Paths of sources are relative to the project folder.
import * as esbuild from 'esbuild';
import { copyFile, cp, mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { pageWithSprite } from './iconSprite.mjs';

const projectDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');

const defaults = {
  entries: ['app.js=web/host/main.js', 'app.css=web/host/app.css'],
  copies: ['index.html=web/host/index.html'],
  folders: [],
};

function parseArguments(argv) {
  const options = {
    outdir: path.join(projectDir, 'web', 'dist'),
    entries: [],
    copies: [],
    folders: [],
    sprites: [],
    pack: null,
  };
  const lists = { '--entry': 'entries', '--copy': 'copies', '--folder': 'folders', '--sprite': 'sprites' };
  for (let i = 0; i < argv.length; i += 1) {
    const name = argv[i];
    const value = argv[i + 1];
    if (value === undefined) throw new Error(`${name} needs a value`);
    i += 1;
    if (name === '--outdir') options.outdir = path.resolve(value);
    else if (name === '--pack') options.pack = path.resolve(value);
    else if (lists[name]) options[lists[name]].push(value);
    else throw new Error(`unknown option: ${name}`);
  }
  if (options.entries.length + options.copies.length + options.folders.length === 0) {
    Object.assign(options, defaults);
  }
  return options;
}

function splitPair(pair) {
  const at = pair.indexOf('=');
  if (at <= 0) throw new Error(`expected out=source, got: ${pair}`);
  return { out: pair.slice(0, at), source: path.resolve(projectDir, pair.slice(at + 1)) };
}

const common = {
  bundle: true,
  // Optional helpers jspdf loads only for HTML and SVG input, which the exports never use.
  external: ['html2canvas', 'canvg'],
  target: ['safari16'],
  minify: true,
  legalComments: 'eof',
  logLevel: 'warning',
  absWorkingDir: projectDir,
  // Images that style sheets of packages refer to (pdf.js's viewer sheet) are inlined.
  loader: { '.svg': 'dataurl', '.gif': 'dataurl', '.png': 'dataurl' },
};

async function bundleScripts(entries, outdir) {
  if (entries.length === 0) return;
  await esbuild.build({
    ...common,
    entryPoints: entries.map((entry) => ({ in: entry.source, out: entry.out.replace(/\.js$/, '') })),
    outdir,
    format: 'esm',
    splitting: true,
    chunkNames: 'chunks/[name]-[hash]',
  });
}

async function bundleStyle(entry, outdir) {
  await esbuild.build({ ...common, entryPoints: [entry.source], outfile: path.join(outdir, entry.out) });
}

async function filesUnder(folder, prefix = '') {
  const files = [];
  for (const item of await readdir(folder, { withFileTypes: true })) {
    const relative = prefix ? `${prefix}/${item.name}` : item.name;
    if (item.isDirectory()) files.push(...(await filesUnder(path.join(folder, item.name), relative)));
    else files.push(relative);
  }
  return files.sort();
}

// The pack: for each file "<address path>\0<byte count>\0<bytes>", one after the other.
async function writePack(outdir, packFile) {
  const parts = [];
  for (const relative of await filesUnder(outdir)) {
    const content = await readFile(path.join(outdir, relative));
    parts.push(Buffer.from(`/${relative}\0${content.length}\0`), content);
  }
  await mkdir(path.dirname(packFile), { recursive: true });
  await writeFile(packFile, Buffer.concat(parts));
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  // Files of an earlier build (chunks have hashed names) must not reach the pack.
  await rm(options.outdir, { recursive: true, force: true });
  await mkdir(options.outdir, { recursive: true });
  const entries = options.entries.map(splitPair);
  await bundleScripts(entries.filter((entry) => entry.out.endsWith('.js')), options.outdir);
  for (const entry of entries.filter((e) => !e.out.endsWith('.js'))) await bundleStyle(entry, options.outdir);
  for (const copy of options.copies.map(splitPair)) {
    const target = path.join(options.outdir, copy.out);
    await mkdir(path.dirname(target), { recursive: true });
    await copyFile(copy.source, target);
  }
  for (const sprite of options.sprites.map(splitPair)) {
    const iconsDir = path.join(projectDir, 'node_modules', 'lucide-static', 'icons');
    const page = path.join(options.outdir, sprite.out);
    await writeFile(page, await pageWithSprite(await readFile(page, 'utf8'), sprite.source, iconsDir));
  }
  for (const folder of options.folders.map(splitPair)) {
    await cp(folder.source, path.join(options.outdir, folder.out), { recursive: true });
  }
  if (options.pack) await writePack(options.outdir, options.pack);
}

main().catch((error) => {
  console.error(`web/build.mjs: ${error.message}`);
  process.exit(1);
});
