// pdf.js's viewer components read the library from globalThis.pdfjsLib when their module is
// evaluated, so this module (imported before them) puts it there. The worker comes from the
// app's own scheme.
import * as pdfjsLib from 'pdfjs-dist';

import { PdfAssets } from './pdfAssets.js';

pdfjsLib.GlobalWorkerOptions.workerSrc = PdfAssets.workerSrc;
globalThis.pdfjsLib = pdfjsLib;

export { pdfjsLib };
