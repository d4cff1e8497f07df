// The display theme's page functions: the host keeps the theme; the page sets the root attribute
// and moves a theme it kept in its web storage before the host kept one.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { JSDOM } from 'jsdom';

import * as answers from '../../app/answers/index.js';
import { setHostBridge } from '../../app/hostChannel.js';
import { Names } from '../../app/names.js';
import { moveStoredTheme } from '../../app/shell/theme.js';

const { ReadTheme, ApplyTheme, MoveTheme } = Names.BridgeKinds;
const STORED = Names.StorageKeys.Theme;

// A page served with `served` as its theme (none when null), and a host answering `reply`.
function setUp({ served = null, stored = null, reply = () => null } = {}) {
  const html = served === null ? '<html>' : `<html data-theme="${served}">`;
  const window = new JSDOM(`<!doctype html>${html}<body></body></html>`, { url: 'https://velmora.test/' }).window;
  if (stored !== null) window.localStorage.setItem(STORED, stored);
  const requests = [];
  setHostBridge({
    request: async (kind, payload) => {
      requests.push([kind, payload]);
      return reply(kind, payload);
    },
  });
  const theme = () => window.document.documentElement.getAttribute('data-theme');
  return { window, requests, theme };
}

describe('the display theme', () => {
  it('is read from the host and applied at once, the host keeping it', async () => {
    const { window, requests, theme } = setUp({ reply: (kind) => (kind === ReadTheme ? 'dark' : null) });
    assert.equal(await answers.readTheme(), 'dark');
    const applied = answers.applyTheme('light', window);
    assert.equal(theme(), 'light', 'before the host answers');
    await applied;
    assert.deepEqual(requests, [[ReadTheme, undefined], [ApplyTheme, 'light']]);
    assert.equal(window.localStorage.length, 0, 'the page keeps nothing itself');
  });

  it('passes the host refusal on', async () => {
    const { window } = setUp({ reply: () => { throw new Error("'purple' is not a display theme"); } });
    await assert.rejects(answers.applyTheme('purple', window), /not a display theme/);
  });

  it('moves a theme the page kept to the host once', async () => {
    const cases = [
      // served with a theme: the host keeps one, nothing to move
      { served: 'light', stored: 'dark', requests: [], theme: 'light', left: 'dark' },
      { served: null, stored: null, requests: [], theme: null, left: null },
      { served: null, stored: 'dark', kept: 'dark', requests: [[MoveTheme, 'dark']], theme: 'dark', left: null },
      // a value the host does not take is dropped all the same
      { served: null, stored: '', kept: null, requests: [[MoveTheme, '']], theme: null, left: null },
    ];
    for (const example of cases) {
      const { window, requests, theme } = setUp({ ...example, reply: () => example.kept ?? null });
      await moveStoredTheme(window);
      const name = JSON.stringify(example);
      assert.deepEqual(requests, example.requests, name);
      assert.equal(theme(), example.theme, name);
      assert.equal(window.localStorage.getItem(STORED), example.left, name);
    }
  });

  it('keeps the stored theme when the host cannot take it, for the next start', async () => {
    const { window } = setUp({ stored: 'dark', reply: () => { throw new Error('the page was loaded again'); } });
    await assert.rejects(moveStoredTheme(window), /loaded again/);
    assert.equal(window.localStorage.getItem(STORED), 'dark');
  });
});
