// Replays the batches of the C++ randomised patch test (tests/components/PatchCorpusTests.cpp):
// after each step the page must show what the C++ renderer rendered from scratch.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { startRenderer } from '../../framework/renderer.js';
import { canonicalHtml, createFakeTransport, createPage } from './support.mjs';

const corpusPath = process.env.VELMORA_PATCH_CORPUS;

test('the applier turns the C++ batches into the page rendered from scratch', { skip: corpusPath ? false : 'VELMORA_PATCH_CORPUS is not set (run through ctest)' }, () => {
  const corpus = JSON.parse(readFileSync(corpusPath, 'utf8'));
  assert.ok(corpus.length > 0);
  for (const sequence of corpus) {
    const { root } = createPage();
    const transport = createFakeTransport();
    startRenderer({ root, transport });
    sequence.steps.forEach((step, index) => {
      for (const batch of step.batches) transport.deliver(batch);
      const failed = transport.sent.filter((m) => m.error);
      assert.deepEqual(failed, [], `seed ${sequence.seed}, step ${index}`);
      assert.equal(canonicalHtml(root), step.html, `seed ${sequence.seed}, step ${index}`);
    });
  }
});
