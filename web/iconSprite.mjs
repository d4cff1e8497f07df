// The icon sprite of the page: one <symbol> per icon the client names in the names table's
// Icons group (web/names.json), taken from the icon set's own SVG files (lucide-static), so the
// page carries only the icons it draws. The build writes it into the host page at the table's
// placeholder (Assets.IconSpritePlaceholder), so that it arrives with the page, once, and every
// icon refers to it within the document:
//   <svg class="icon" aria-hidden="true"><use href="#icon-<file name>"></use></svg>
// (a reference to a separate sprite file was fetched again for every icon drawn). An icon name
// the set does not have fails the build.
import { readFile } from 'node:fs/promises';
import path from 'node:path';

const NAME = /^[a-z0-9]+(-[a-z0-9]+)*$/;
// How the set's icons are drawn: outlines in the colour of the text around them.
const STROKE =
  'fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"';

// The drawing inside one icon file: what lies between its <svg ...> and </svg>.
export function iconBody(svgText, name) {
  const match = /<svg\b[^>]*>([\s\S]*?)<\/svg>/.exec(svgText);
  if (!match) throw new Error(`icon "${name}": no <svg> element in its file`);
  return match[1]
    .replace(/<!--[\s\S]*?-->/g, '')
    .split('\n')
    .map((line) => line.trim())
    .filter(Boolean)
    .join('');
}

// The distinct icon file names of the table's Icons group, in table order.
export function iconNames(table) {
  const icons = table.Icons;
  if (!icons || typeof icons !== 'object') throw new Error('the names table has no Icons group');
  const names = [];
  for (const [key, value] of Object.entries(icons)) {
    if (typeof value !== 'string' || !NAME.test(value)) {
      throw new Error(`Icons.${key}: "${value}" is not an icon file name`);
    }
    if (!names.includes(value)) names.push(value);
  }
  return names;
}

// The sprite for `names`, reading each icon through `readIcon(name)` (its SVG text): a hidden
// <svg id="`id`"> whose symbols are named `idPrefix` + the icon's name.
export async function buildSprite(names, readIcon, { id, idPrefix }) {
  const symbols = [];
  for (const name of names) {
    let text;
    try {
      text = await readIcon(name);
    } catch {
      throw new Error(`icon "${name}" is not in the icon set`);
    }
    symbols.push(`<symbol id="${idPrefix}${name}" viewBox="0 0 24 24" ${STROKE}>${iconBody(text, name)}</symbol>`);
  }
  return `<svg xmlns="http://www.w3.org/2000/svg" id="${id}" class="icon-sprite" aria-hidden="true" focusable="false">${symbols.join('')}</svg>`;
}

// The host page `html` with the sprite of the names table at `tablePath` in place of the table's
// placeholder, drawn from the icon set installed under `iconsDir`, and the set's licence (its
// terms ask for the notice in every copy) as a comment before it.
export async function pageWithSprite(html, tablePath, iconsDir) {
  const table = JSON.parse(await readFile(tablePath, 'utf8'));
  const { IconSprite: id, IconIdPrefix: idPrefix, IconSpritePlaceholder: placeholder } = table.Assets ?? {};
  if (!id || !idPrefix || !placeholder) throw new Error('the names table lacks the Assets of the icon sprite');
  const at = html.indexOf(placeholder);
  if (at < 0 || html.indexOf(placeholder, at + 1) >= 0) {
    throw new Error(`the page needs the placeholder ${placeholder} exactly once`);
  }
  const sprite = await buildSprite(iconNames(table), (name) => readFile(path.join(iconsDir, `${name}.svg`), 'utf8'), {
    id,
    idPrefix,
  });
  const licence = await readFile(path.join(iconsDir, '..', 'LICENSE'), 'utf8');
  // A comment may not hold "--": the licence's rules of hyphens become single ones.
  const comment = `<!--\n${licence.replace(/-{2,}/g, '-').trim()}\n-->`;
  return html.slice(0, at) + comment + sprite + html.slice(at + placeholder.length);
}
