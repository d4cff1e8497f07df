// The icon sprite: only the icons the names table lists, each once, written into the host page
// at its placeholder; a build that fails on a name the icon set does not have.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { describe, it } from 'node:test';

import { buildSprite, iconNames, pageWithSprite } from '../../iconSprite.mjs';

const ICONS_DIR = 'node_modules/lucide-static/icons';
const ICON = '<!-- @license x -->\n<svg\n  class="lucide"\n  width="24"\n>\n  <path d="M1 1" />\n  <circle r="3" />\n</svg>\n';
const IDS = { id: 'sprite', idPrefix: 'icon-' };

describe('the icon sprite', () => {
  it('lists each icon file once, in table order, and refuses names that are no file name', () => {
    assert.deepEqual(iconNames({ Icons: { Export: 'download', Update: 'download', Close: 'x' } }), ['download', 'x']);
    for (const bad of ['../x', 'Download', 'a b', '', 7]) {
      assert.throws(() => iconNames({ Icons: { Bad: bad } }), /not an icon file name/, String(bad));
    }
    assert.throws(() => iconNames({ Routes: {} }), /no Icons group/);
  });

  it('holds one symbol per icon with the drawing of its file, and no comment', async () => {
    const sprite = await buildSprite(['a', 'b'], async () => ICON, IDS);
    assert.match(sprite, /^<svg [^>]*id="sprite" class="icon-sprite" aria-hidden="true"/);
    assert.equal((sprite.match(/<symbol /g) ?? []).length, 2);
    assert.match(sprite, /<symbol id="icon-a" viewBox="0 0 24 24" fill="none" stroke="currentColor"[^>]*><path d="M1 1" \/><circle r="3" \/><\/symbol>/);
    assert.doesNotMatch(sprite, /license|class="lucide"/);
  });

  it('fails on an icon the set does not have', async () => {
    await assert.rejects(buildSprite(['no-such-icon'], (name) => readFile(`${ICONS_DIR}/${name}.svg`, 'utf8'), IDS),
      /icon "no-such-icon" is not in the icon set/);
  });

  it('goes into the host page at its placeholder with every icon of the client\'s table', async () => {
    const table = JSON.parse(await readFile('web/names.json', 'utf8'));
    const host = await readFile('web/host/index.html', 'utf8');
    const page = await pageWithSprite(host, 'web/names.json', ICONS_DIR);
    assert.ok(!page.includes(table.Assets.IconSpritePlaceholder));
    for (const name of Object.values(table.Icons)) assert.ok(page.includes(`<symbol id="icon-${name}" `), name);
    // The licence leads as an HTML comment, which may not hold "--".
    const comment = /<!--([\s\S]*?)-->\s*<svg xmlns/.exec(page);
    assert.ok(comment, 'the licence comment, then the sprite');
    assert.match(comment[1], /ISC License/);
    assert.doesNotMatch(comment[1], /--/);
    await assert.rejects(pageWithSprite('<body></body>', 'web/names.json', ICONS_DIR), /placeholder/);
  });
});
