// The page side of the resource viewer's loading: the document handed over and moved within.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { loadDocument, navigateDocument, shownDocument } from '../../app/library/documentViewer.js';

describe('the document viewer hand-over', () => {
  it('keeps the bytes and the viewer parameters, and moves within the shown document', () => {
    assert.equal(shownDocument(), null);
    navigateDocument('page=2');
    assert.equal(shownDocument(), null, 'nothing to move within yet');

    loadDocument(new Uint8Array([0x25, 0x50, 0x44, 0x46, 0x2d]), 'page=3&search=dose');
    assert.deepEqual(shownDocument(), { size: 5, viewerParams: 'page=3&search=dose' });
    navigateDocument('page=5');
    assert.deepEqual(shownDocument(), { size: 5, viewerParams: 'page=5' });
  });

  it('refuses anything but bytes', () => {
    assert.throws(() => loadDocument('%PDF-', 'page=1'), TypeError);
  });
});
