// Page functions of the library screens. Export them here: they appear as velmora.library.*
// and under /app/library.js; add every name the C++ side calls to web/names.json.
export { PdfAssets } from './pdfAssets.js';
export {
  clearSearch,
  consoleError,
  consoleLog,
  goToPage,
  loadDocument,
  loadOutline,
  navigateDocument,
  nextMatch,
  nextPage,
  previousMatch,
  previousPage,
  registerViewer,
  search,
  setTool,
  setZoom,
  toggleFullscreen,
  toggleOutline,
  viewerState,
  zoomIn,
  zoomOut,
} from './documentViewer.js';
export { initImageZoom } from './imageZoom.js';
