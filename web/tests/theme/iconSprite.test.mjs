// The icon sprite: only the icons the names table lists, each once, and a build that fails on a
// name the icon set does not have.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { describe, it } from 'node:test';

import { buildSprite, iconNames, spriteOfTable } from '../../iconSprite.mjs';

const ICONS_DIR = 'node_modules/lucide-static/icons';
const ICON = '<!-- @license x -->\n<svg\n  class="lucide"\n  width="24"\n>\n  <path d="M1 1" />\n  <circle r="3" />\n</svg>\n';

describe('the icon sprite', () => {
  it('lists each icon file once, in table order, and refuses names that are no file name', () => {
    assert.deepEqual(iconNames({ Icons: { Export: 'download', Update: 'download', Close: 'x' } }), ['download', 'x']);
    for (const bad of ['../x', 'Download', 'a b', '', 7]) {
      assert.throws(() => iconNames({ Icons: { Bad: bad } }), /not an icon file name/, String(bad));
    }
    assert.throws(() => iconNames({ Routes: {} }), /no Icons group/);
  });

  it('holds one symbol per icon with the drawing of its file, and no comment', async () => {
    const sprite = await buildSprite(['a', 'b'], async () => ICON);
    assert.equal((sprite.match(/<symbol /g) ?? []).length, 2);
    assert.match(sprite, /<symbol id="a" viewBox="0 0 24 24" fill="none" stroke="currentColor"[^>]*><path d="M1 1" \/><circle r="3" \/><\/symbol>/);
    assert.doesNotMatch(sprite, /license|class=/);
  });

  it('fails on an icon the set does not have', async () => {
    await assert.rejects(buildSprite(['no-such-icon'], (name) => readFile(`${ICONS_DIR}/${name}.svg`, 'utf8')),
      /icon "no-such-icon" is not in the icon set/);
  });

  it('is built from the client\'s own table with every icon it names', async () => {
    const table = JSON.parse(await readFile('web/names.json', 'utf8'));
    const sprite = await spriteOfTable('web/names.json', ICONS_DIR);
    for (const name of Object.values(table.Icons)) assert.ok(sprite.includes(`<symbol id="${name}" `), name);
    // The licence leads as an XML comment, which may not hold "--" (the page would parse nothing).
    const comment = /^<!--([\s\S]*?)-->\n<svg /.exec(sprite);
    assert.ok(comment, 'the licence comment, then the sprite');
    assert.match(comment[1], /ISC License/);
    assert.doesNotMatch(comment[1], /--/);
  });
});
