// The streamed answer text: pieces in, finished blocks and the open block out.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { StreamedText } from '../../app/answers/streamedText.js';

const MARKER = '[[searching]]';

// Feeds `text` in pieces of `size`, taking the finished blocks after each; answers the blocks
// taken (in order) and the open block left.
function stream(text, size) {
  const streamed = new StreamedText(MARKER);
  const blocks = [];
  for (let start = 0; start < text.length; start += size) {
    streamed.append(text.slice(start, start + size));
    const finished = streamed.takeFinished();
    if (finished !== '') blocks.push(finished);
  }
  return { streamed, blocks, open: streamed.open };
}

describe('StreamedText', () => {
  const texts = [
    ['paragraphs', 'First block.\n\nSecond block\nstill second.\n\nOpen', 'First block.\n\nSecond block\nstill second.\n\n', 'Open'],
    ['a fence keeps its blank lines open', 'Intro.\n\n```js\na\n\nb\n', 'Intro.\n\n', '```js\na\n\nb\n'],
    ['a closed fence finishes', 'Intro.\n\n~~~\na\n\nb\n~~~\n\nAfter', 'Intro.\n\n~~~\na\n\nb\n~~~\n\n', 'After'],
    ['leading and repeated blank lines', '\n\nA\n\n\n\nB', '\n\nA\n\n\n\n', 'B'],
    ['markers anywhere, none left', `${MARKER}Dose${MARKER}\n${MARKER}\nRisk ${MARKER}`, `Dose\n\n`, 'Risk '],
    ['a marker that is not whole stays', 'Text [[searching', '', 'Text [[searching'],
    ['surrogate pairs', 'Αλφα 😀\n\n😀 open', 'Αλφα 😀\n\n', '😀 open'],
    ['no line end', 'just words', '', 'just words'],
  ];

  for (const [name, text, finished, open] of texts) {
    it(`splits ${name}: the same whatever the pieces`, () => {
      for (const size of [1, 2, 3, 5, 13, text.length]) {
        const { streamed, blocks } = stream(text, size);
        assert.equal(blocks.join(''), finished, `pieces of ${size}`);
        assert.equal(streamed.open, open, `pieces of ${size}`);
        assert.equal(streamed.value, text, `pieces of ${size}`);
      }
    });
  }

  it('gives each finished block once, and nothing when no piece came', () => {
    const streamed = new StreamedText(MARKER);
    streamed.append('A\n\nB');
    assert.equal(streamed.takeFinished(), 'A\n\n');
    assert.equal(streamed.takeFinished(), '');
    streamed.append('\n\nC');
    assert.equal(streamed.takeFinished(), 'B\n\n');
    assert.equal(streamed.open, 'C');
  });

  it('takes a value that extends the text as an append and any other as a new text', () => {
    const streamed = new StreamedText(MARKER);
    streamed.set('A\n\nB');
    assert.equal(streamed.takeFinished(), 'A\n\n');
    streamed.set('A\n\nBC\n\nD');
    assert.equal(streamed.replaced, false);
    assert.equal(streamed.takeFinished(), 'BC\n\n');
    streamed.set('X\n\nY');
    assert.equal(streamed.replaced, true);
    streamed.restart();
    assert.equal(streamed.takeFinished(), 'X\n\n');
    assert.equal(streamed.open, 'Y');
  });

  it('starts again from the first block after a restart, appends included', () => {
    const streamed = new StreamedText(MARKER);
    streamed.append('A\n\nB');
    streamed.takeFinished();
    streamed.append('\n\nC');
    streamed.restart();
    assert.equal(streamed.takeFinished(), 'A\n\nB\n\n');
    assert.equal(streamed.open, 'C');
  });
});
