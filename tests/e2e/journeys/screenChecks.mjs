// What the screens journey checks on every screen it visits, in each variant (light, dark, and
// right to left in Arabic), and the screenshot it keeps of each:
//   - axe-core, injected into the page through WebDriver's execute: no violation of impact
//     "serious" or "critical" (colour contrast included);
//   - every icon reference names a symbol of the sprite the host page carries;
//   - the text and background colours and the font of every button, link, input, select and text
//     area resolve to values of the design tokens (web/app/theme/tokens.css);
//   - at text zoom 2.0 (the root font size doubled: every sheet sizes text in rem) no element's
//     content overflows its box sideways;
//   - a screenshot in e2e-artifacts/screens/<screen>-<light|dark|rtl>.png.
//
//   const screens = screenChecks(session);
//   await screens.check('login', ['light', 'dark']);      // in the English pass
//   await screens.check('login', ['rtl']);                // once the client speaks Arabic
//   ...
//   screens.assertClean();                                // every problem of every screen
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const projectDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const names = JSON.parse(await readFile(path.join(projectDir, 'web/names.json'), 'utf8'));
const axeSource = await readFile(path.join(projectDir, 'node_modules/axe-core/axe.min.js'), 'utf8');
const tokensSheet = await readFile(path.join(projectDir, 'web/app/theme/tokens.css'), 'utf8');

const APPLY_THEME = names.ScriptFunctions.ApplyTheme;
const SPRITE_ID = names.Assets.IconSprite;
const ICON_PREFIX = names.Assets.IconIdPrefix;
const BLOCKING_IMPACTS = new Set(['serious', 'critical']);

// The design tokens by kind, as the sheet declares them.
function declaredTokens() {
  const colours = new Set();
  const fonts = new Set();
  for (const [, name, value] of tokensSheet.matchAll(/(--[\w-]+):\s*([^;]+);/g)) {
    if (name.startsWith('--font-') && !/size|weight/.test(name)) fonts.add(name);
    else if (/#|rgb|light-dark\(/.test(value) && !/^\d|px|rem/.test(value.trim())) colours.add(name);
  }
  return { colours: [...colours], fonts: [...fonts] };
}
const TOKENS = declaredTokens();

// Page-side helpers, defined once per document (the page is never reloaded by the journey).
const PAGE_HELPERS = `
if (!window.__screens) {
  const describe = (element) => {
    const scope = element.closest('[data-scope]')?.getAttribute('data-scope');
    const classes = [...element.classList].slice(0, 2).map((c) => '.' + c).join('');
    const id = element.id ? '#' + element.id : '';
    return (scope ? '[' + scope + '] ' : '') + element.localName + id + classes;
  };
  const shown = (element) =>
    element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
  const frames = (n) => new Promise((resolve) => {
    const step = () => (n-- <= 0 ? resolve() : requestAnimationFrame(step));
    step();
  });
  window.__screens = { describe, shown, frames };
}`;

export function screenChecks(session, { artifacts = process.env.VELMORA_E2E_ARTIFACTS } = {}) {
  const folder = path.join(artifacts, 'screens');
  const problems = [];

  async function async(script, args = []) {
    return session.executeAsync(`${PAGE_HELPERS}
      const done = arguments[arguments.length - 1];
      (async () => { ${script} })(...arguments).then(done, (error) => done({ scriptError: String(error) }));`, args);
  }

  async function run(script, args) {
    const result = await async(script, args);
    if (result && typeof result === 'object' && 'scriptError' in result) throw new Error(result.scriptError);
    return result;
  }

  // Motion is frozen for the checks and the screenshots: a colour read halfway through a
  // transition is neither the old nor the new one. The sheet is adopted, which the page's
  // content-security policy allows (it governs <style> elements, not the object model).
  async function freezeMotion() {
    await run(`
      if (!window.__screensStill) {
        const sheet = new CSSStyleSheet();
        sheet.replaceSync('*, *::before, *::after { animation: none !important; transition: none !important; caret-color: transparent !important; }');
        document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
        window.__screensStill = true;
      }
      await window.__screens.frames(2);`);
  }

  async function applyVariant(variant) {
    const theme = variant === 'dark' ? 'dark' : 'light';
    await run(`
      const [object, fn] = [arguments[0].split('.').slice(0, -1), arguments[0].split('.').pop()];
      const owner = object.reduce((o, key) => o[key], window);
      await owner[fn](arguments[1]);
      await window.__screens.frames(3);`, [APPLY_THEME, theme]);
    if (variant === 'rtl') {
      assert.equal(await session.execute('return document.querySelector("[dir]")?.getAttribute("dir") ?? document.dir'),
        'rtl', 'the Arabic pass runs right to left');
    }
  }

  async function axe() {
    if (!(await session.execute('return typeof window.axe === "object"'))) {
      await session.execute(`${axeSource}; return true;`);
    }
    const violations = await run(`
      const result = await axe.run(document, { resultTypes: ['violations'] });
      return result.violations.map((v) => ({
        id: v.id, impact: v.impact, help: v.help,
        nodes: v.nodes.slice(0, 5).map((n) => n.target.join(' ') + ' — ' + (n.failureSummary ?? '').split('\\n').slice(0, 3).join(' ')),
      }));`);
    return violations.filter((violation) => BLOCKING_IMPACTS.has(violation.impact));
  }

  // Every <use> names a symbol of the sprite the host page carries; every .icon is a sprite icon.
  async function icons() {
    return run(`
      const [spriteId, prefix] = arguments;
      const sprite = document.getElementById(spriteId);
      if (!sprite) return ['the page carries no icon sprite #' + spriteId];
      const ids = new Set([...sprite.querySelectorAll('symbol')].map((symbol) => symbol.id));
      const bad = [];
      for (const use of document.querySelectorAll('use')) {
        const href = use.getAttribute('href') ?? use.getAttribute('xlink:href') ?? '';
        const id = href.startsWith('#' + prefix) ? href.slice(1) : null;
        if (!id || !ids.has(id)) bad.push(window.__screens.describe(use.parentElement) + ' → ' + href);
      }
      for (const icon of document.querySelectorAll('.icon')) {
        if (icon.localName !== 'svg' || !icon.querySelector('use')) bad.push(window.__screens.describe(icon) + ': no sprite icon');
      }
      return bad;`, [SPRITE_ID, ICON_PREFIX]);
  }

  async function tokens() {
    return run(`
      const [colourNames, fontNames] = arguments;
      const probe = document.createElement('span');
      probe.setAttribute('aria-hidden', 'true');
      document.body.append(probe);
      const colours = new Set(['rgba(0, 0, 0, 0)']);
      for (const name of colourNames) {
        probe.style.color = 'var(' + name + ')';
        colours.add(getComputedStyle(probe).color);
      }
      const fonts = new Set();
      for (const name of fontNames) {
        probe.style.fontFamily = 'var(' + name + ')';
        fonts.add(getComputedStyle(probe).fontFamily);
      }
      probe.remove();
      const bad = [];
      const controls = document.querySelectorAll('button, a[href], input:not([type=hidden]):not([type=file]), select, textarea');
      for (const control of controls) {
        if (!window.__screens.shown(control)) continue;
        const style = getComputedStyle(control);
        const where = window.__screens.describe(control);
        if (!colours.has(style.color)) bad.push(where + ' color ' + style.color);
        if (!colours.has(style.backgroundColor)) bad.push(where + ' background ' + style.backgroundColor);
        if (!fonts.has(style.fontFamily)) bad.push(where + ' font ' + style.fontFamily);
      }
      return bad;`, [TOKENS.colours, TOKENS.fonts]);
  }

  // Elements whose content is wider than their box with the root font size doubled; only the
  // innermost of nested offenders are named.
  async function zoomOverflow() {
    return run(`
      const root = document.documentElement;
      const before = root.style.fontSize;
      root.style.fontSize = '200%';
      try {
        await window.__screens.frames(3);
        const skipped = new Set(['input', 'select', 'textarea', 'img', 'canvas', 'video', 'iframe', 'option', 'br']);
        const offenders = [];
        for (const element of document.body.querySelectorAll('*')) {
          if (skipped.has(element.localName) || element.closest('svg, .visually-hidden')) continue;
          if (!window.__screens.shown(element)) continue;
          const style = getComputedStyle(element);
          if (['inline', 'contents', 'none'].includes(style.display)) continue;
          if (['auto', 'scroll'].includes(style.overflowX)) continue;
          if (element.scrollWidth > element.clientWidth + 1) offenders.push(element);
        }
        const innermost = offenders.filter((e) => !offenders.some((o) => o !== e && e.contains(o)));
        const found = innermost.map((e) => window.__screens.describe(e) + ' ' + e.scrollWidth + ' > ' + e.clientWidth);
        if (root.scrollWidth > innerWidth + 1) found.push('the page ' + root.scrollWidth + ' > ' + innerWidth);
        return found;
      } finally {
        root.style.fontSize = before;
        await window.__screens.frames(2);
      }`);
  }

  async function screenshot(screen, variant) {
    await mkdir(folder, { recursive: true });
    await writeFile(path.join(folder, `${screen}-${variant}.png`), await session.screenshot(), 'base64');
  }

  // Runs every check of `screen` in each of `variants` and keeps the screenshots; the problems
  // found are kept for assertClean, so that one run names all of them.
  async function check(screen, variants, { zoom = true } = {}) {
    await freezeMotion();
    for (const variant of variants) {
      await applyVariant(variant);
      const label = `${screen} (${variant})`;
      for (const violation of await axe()) {
        problems.push(`${label}: axe ${violation.impact} ${violation.id} (${violation.help}): ${violation.nodes.join(' | ')}`);
      }
      for (const problem of await icons()) problems.push(`${label}: icon ${problem}`);
      for (const problem of await tokens()) problems.push(`${label}: not a token: ${problem}`);
      if (zoom && variant !== 'dark') {
        for (const problem of await zoomOverflow()) problems.push(`${label}: overflows at 200 %: ${problem}`);
      }
      await screenshot(screen, variant);
    }
    await applyVariant('light');
  }

  function assertClean() {
    assert.equal(problems.length, 0, `${problems.length} problem(s):\n${problems.join('\n')}`);
  }

  return { check, screenshot, run, assertClean };
}
