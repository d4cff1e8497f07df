// The agreement's reading gate and the confetti burst, on small stand-ins of the document.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { launchConfetti } from '../../app/pages/confetti.js';
import { END_TOLERANCE, scrollPosition, showScrollProgress } from '../../app/pages/scrollGate.js';

function pageWith(elements) {
  return { document: { getElementById: (id) => elements[id] ?? null } };
}

describe('scrollPosition', () => {
  it('reports the end within the tolerance and the share read', () => {
    const cases = [
      { scrollTop: 0, expected: { bottom: false, percent: 0 } },
      { scrollTop: 250, expected: { bottom: false, percent: 50 } },
      { scrollTop: 500 - END_TOLERANCE, expected: { bottom: true, percent: 99.2 } },
      { scrollTop: 500, expected: { bottom: true, percent: 100 } },
    ];
    for (const { scrollTop, expected } of cases) {
      const page = pageWith({ text: { scrollTop, scrollHeight: 800, clientHeight: 300 } });
      assert.deepEqual(scrollPosition('text', page), expected, `scrollTop ${scrollTop}`);
    }
  });

  it('counts a text that needs no scrolling as read, and fails for a missing element', () => {
    const page = pageWith({ short: { scrollTop: 0, scrollHeight: 300, clientHeight: 300 } });
    assert.deepEqual(scrollPosition('short', page), { bottom: true, percent: 100 });
    assert.throws(() => scrollPosition('missing', page), /No element/);
  });
});

describe('showScrollProgress', () => {
  it('writes a bounded number and ignores a missing bar', () => {
    const bar = { value: 0 };
    const page = pageWith({ bar });
    for (const [given, shown] of [[42.5, 42.5], [140, 100], [-3, 0], ['x', 0]]) {
      showScrollProgress('bar', given, page);
      assert.equal(bar.value, shown);
    }
    assert.doesNotThrow(() => showScrollProgress('missing', 10, page));
  });
});

describe('launchConfetti', () => {
  it('draws nothing for members who asked for reduced motion', async () => {
    const appended = [];
    const page = {
      matchMedia: () => ({ matches: true }),
      document: { body: { append: (node) => appended.push(node) } },
    };
    await launchConfetti(800, page);
    assert.equal(appended.length, 0);
  });
});
