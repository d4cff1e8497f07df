// Page functions of the library screens. Export them here: they appear as velmora.library.*
// and under /app/library.js; add every name the C++ side calls to web/names.json.
export { PdfAssets } from './pdfAssets.js';
export {
  consoleError,
  consoleLog,
  loadDocument,
  navigateDocument,
  shownDocument,
} from './documentViewer.js';
