// The page side of the resource viewer's loading: it receives the document the C++ side hands
// over (bytes fetched from the app scheme, never JSON) and the viewer parameter text
// ("page=N" and optionally "&search=<escaped phrase>"). The PDF viewer that draws the document
// takes over these two functions; until then the document is kept and described on the viewer's
// host element.

let current = null;

function describe(target) {
  if (typeof document === 'undefined') return;
  const host = document.querySelector('[data-scope="resource-viewer"] .resource-viewer__document');
  if (!host || !current) return;
  host.dataset.documentSize = String(current.bytes.length);
  host.dataset.viewerParams = target;
}

export function loadDocument(bytes, viewerParams) {
  if (!(bytes instanceof Uint8Array)) throw new TypeError('loadDocument expects the document bytes');
  current = { bytes, viewerParams: String(viewerParams) };
  describe(current.viewerParams);
}

export function navigateDocument(viewerParams) {
  if (!current) return;
  current.viewerParams = String(viewerParams);
  describe(current.viewerParams);
}

// What the viewer holds: for tests and diagnostics.
export function shownDocument() {
  return current ? { size: current.bytes.length, viewerParams: current.viewerParams } : null;
}

// The viewer's diagnostic lines, in the page's console beside the PDF viewer's own.
export function consoleLog(line) {
  console.log(String(line));
}

export function consoleError(line) {
  console.error(String(line));
}
