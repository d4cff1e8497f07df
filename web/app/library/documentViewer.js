// The page side of the resource viewer. The C++ component draws the frame and its controls; these
// functions draw the document into the viewer surface (pdf.js, loaded on first use) and report
// back through the callback reference the component registers: OnPageInfoChanged(page, total)
// after a document is shown and whenever the page or page count changes, OnOutlineLoaded(bool)
// once the document's outline is known.
//
// The viewer parameter text is "page=N", optionally followed by "&search=<escaped phrase>"; the
// phrase is plain find text.
import { nameOf } from '../names.js';

const surfaceId = () => nameOf('ElementIds', 'DocumentSurface');
const frameId = () => nameOf('ElementIds', 'DocumentFrame');
const zoomSelectId = () => nameOf('ElementIds', 'DocumentZoomSelect');

let callbacks = null;
let tool = 'text';
let engine = null;
let engineModule = null;
let opening = null;

function invoke(method, ...args) {
  if (!callbacks) return Promise.resolve();
  return callbacks.invokeMethodAsync(nameOf('CallbackMethods', method), ...args).catch((error) => {
    // The component is gone (its reference released): the page keeps the document quietly.
    console.warn(`resource viewer: ${method} was not delivered: ${error?.message ?? error}`);
  });
}

const report = {
  pageInfo: (page, total) => invoke('OnPageInfoChanged', page, total),
  outline: (hasOutline) => invoke('OnOutlineLoaded', hasOutline),
};

export function parseViewerParams(text) {
  const params = new URLSearchParams(String(text ?? ''));
  const page = Number.parseInt(params.get('page') ?? '', 10);
  const search = params.get('search');
  return { page: Number.isFinite(page) ? page : null, search: search && search.trim() ? search : null };
}

function loadEngineModule() {
  engineModule ??= import('./pdfEngine.js');
  return engineModule;
}

// The engine for the surface on the page now; a new surface (the viewer was drawn again) gets a
// new engine.
async function engineForSurface() {
  const surface = document.getElementById(surfaceId());
  if (!surface) throw new Error('resource viewer: the viewer surface is not on the page');
  if (engine?.surface === surface) return engine;
  const { PdfEngine } = await loadEngineModule();
  if (engine?.surface === surface) return engine;
  await engine?.close();
  engine = new PdfEngine(surface, report);
  engine.setTool(tool);
  watchZoom(engine);
  return engine;
}

// The zoom selector shows the zoom in force when it is one of its values.
function watchZoom(viewer) {
  viewer.eventBus.on('scalechanging', ({ scale, presetValue }) => {
    const select = document.getElementById(zoomSelectId());
    if (!select) return;
    const values = [...select.options].map((option) => option.value);
    const shown = [presetValue, String(scale)].find((value) => value && values.includes(value));
    if (shown) select.value = shown;
  });
}

export async function loadDocument(bytes, viewerParams) {
  if (!(bytes instanceof Uint8Array)) throw new TypeError('loadDocument expects the document bytes');
  const target = parseViewerParams(viewerParams);
  const viewer = await engineForSurface();
  const run = viewer.open(bytes, target);
  opening = run;
  try {
    await run;
  } finally {
    if (opening === run) opening = null;
  }
}

export async function navigateDocument(viewerParams) {
  if (opening) await opening.catch(() => {});
  engine?.navigate(parseViewerParams(viewerParams));
}

export function registerViewer(callbackReference) {
  callbacks = callbackReference ?? null;
}

export function setTool(value) {
  tool = value === 'hand' ? 'hand' : 'text';
  engine?.setTool(tool);
}

export function zoomIn() {
  engine?.zoomIn();
}

export function zoomOut() {
  engine?.zoomOut();
}

export function setZoom(value) {
  engine?.setZoom(value);
}

export function toggleOutline() {
  engine?.toggleOutline();
}

export async function loadOutline() {
  if (opening) await opening.catch(() => {});
  if (engine) await engine.loadOutline();
  else await report.outline(false);
}

export function search(text) {
  engine?.search(text);
}

export function clearSearch() {
  engine?.clearSearch();
}

export function nextMatch() {
  engine?.stepMatch(false);
}

export function previousMatch() {
  engine?.stepMatch(true);
}

export function previousPage() {
  engine?.previousPage();
}

export function nextPage() {
  engine?.nextPage();
}

export function goToPage(page) {
  engine?.goToPage(page);
}

// Full screen holds the whole viewer frame. A refusal (no user gesture) is only logged: the view
// stays as it is.
export async function toggleFullscreen() {
  try {
    if (document.fullscreenElement) await document.exitFullscreen();
    else await document.getElementById(frameId())?.requestFullscreen();
  } catch (error) {
    console.warn(`resource viewer: full screen refused: ${error?.message ?? error}`);
  }
}

// What the viewer shows: for tests and diagnostics.
export function viewerState() {
  return {
    ...(engine ? engine.state() : { pageCount: 0, page: 0 }),
    fullscreen: document.fullscreenElement?.id === frameId(),
    tool,
  };
}

// The viewer's diagnostic lines, in the page's console beside the PDF viewer's own.
export function consoleLog(line) {
  console.log(String(line));
}

export function consoleError(line) {
  console.error(String(line));
}
