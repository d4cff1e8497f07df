// Where pdf.js finds its worker, character maps, standard fonts and its viewer's style sheet:
// bundled with the page and served from the app's scheme (the content-security policy allows no
// other source).
export const PdfAssets = Object.freeze({
  workerSrc: '/pdfjs/pdf.worker.min.mjs',
  viewerSheet: '/pdfjs/pdf_viewer.css',
  cMapUrl: '/pdfjs/cmaps/',
  cMapPacked: true,
  standardFontDataUrl: '/pdfjs/standard_fonts/',
});
