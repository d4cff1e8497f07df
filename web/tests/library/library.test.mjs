// The page side of the document viewers that needs no PDF engine: the viewer parameter text,
// the commands before any document, and the image zoom handle.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';

import { JSDOM } from 'jsdom';

import {
  loadDocument,
  parseViewerParams,
  registerViewer,
  setTool,
  viewerState,
  zoomIn,
} from '../../app/library/documentViewer.js';
import { ImageZoomSteps, initImageZoom } from '../../app/library/imageZoom.js';

describe('the viewer parameter text', () => {
  it('reads the page and the escaped phrase as plain text', () => {
    const cases = [
      ['page=3&search=Adjust%20the%20dose', { page: 3, search: 'Adjust the dose' }],
      ['page=2', { page: 2, search: null }],
      ['page=x&search=%20%20', { page: null, search: null }],
      ['page=1&search=a%2Bb%20(c)%20%5B.*%5D', { page: 1, search: 'a+b (c) [.*]' }],
      ['page=4&search=%3Cb%3Edose%3C%2Fb%3E', { page: 4, search: '<b>dose</b>' }],
      ['', { page: null, search: null }],
    ];
    for (const [text, expected] of cases) assert.deepEqual(parseViewerParams(text), expected, text);
  });
});

describe('the document viewer before a document', () => {
  it('refuses anything but bytes, and takes commands without a document', async () => {
    globalThis.document = new JSDOM('<div></div>').window.document;
    await assert.rejects(loadDocument('%PDF-', 'page=1'), TypeError);
    registerViewer(null);
    setTool('hand');
    zoomIn();
    setTool('anything else');
    assert.equal(viewerState().tool, 'text');
    assert.equal(viewerState().pageCount, 0);
    delete globalThis.document;
  });
});

describe('the image zoom handle', () => {
  const image = () => new JSDOM('<img>').window.document.querySelector('img');

  it('zooms in steps within its limits, resets, and leaves the image as it was', () => {
    const element = image();
    const handle = initImageZoom(element);
    handle.zoomIn();
    assert.equal(handle.state.scale, ImageZoomSteps.factor);
    for (let i = 0; i < 40; i += 1) handle.zoomIn();
    assert.equal(handle.state.scale, ImageZoomSteps.max);
    for (let i = 0; i < 40; i += 1) handle.zoomOut();
    assert.equal(handle.state.scale, ImageZoomSteps.min);
    handle.zoomIn();
    handle.resetZoom();
    assert.deepEqual(handle.state, { scale: 1, x: 0, y: 0 });
    assert.match(element.style.transform, /scale\(1\)/);
    handle.destroy();
    assert.equal(element.style.transform, '');
  });

  it('refuses what is not an element', () => {
    assert.throws(() => initImageZoom({}), TypeError);
  });
});
