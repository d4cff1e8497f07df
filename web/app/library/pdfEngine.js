// The PDF viewer drawn into the resource viewer's surface: pdf.js's viewer, link service and
// find controller over a document given as bytes. Nothing here reaches the network: the document
// comes as bytes, the worker, character maps and fonts from the app's scheme, PDF scripts and
// outside links stay off, and the viewer's texts are its built-in English ones.
import { pdfjsLib } from './pdfjsGlobal.js';
// Must follow pdfjsGlobal.js: the viewer reads globalThis.pdfjsLib when it is evaluated.
import { EventBus, FindState, PDFFindController, PDFLinkService, PDFViewer } from 'pdfjs-dist/web/pdf_viewer.mjs';

import { nameOf } from '../names.js';
import { PdfAssets } from './pdfAssets.js';

export const Tools = Object.freeze({ Text: 'text', Hand: 'hand' });

// The texts pdf.js leaves to the host's localization on the elements it draws (an attribute, made
// from the element's l10n arguments): each page is a landmark region that needs a name of its own.
const elementTexts = Object.freeze({
  'pdfjs-page-landmark': ['aria-label', ({ page }) => `Page ${page}`],
});

function nameElements(root) {
  if (!root?.querySelectorAll) return;
  for (const element of [root, ...root.querySelectorAll('[data-l10n-id]')]) {
    const text = elementTexts[element.getAttribute?.('data-l10n-id')];
    if (!text) continue;
    let args = {};
    try {
      args = JSON.parse(element.getAttribute('data-l10n-args') ?? '{}') ?? {};
    } catch {
      // A page without arguments keeps the text's own fallback.
    }
    element.setAttribute(text[0], text[1](args));
  }
}

// The viewer's localization: the English fallbacks it carries, nothing fetched.
const builtInTexts = Object.freeze({
  getLanguage: () => 'en',
  getDirection: () => 'ltr',
  get: async (ids, args, fallback) => fallback ?? '',
  translate: async () => {},
  translateOnce: async () => {},
  pause: () => {},
  resume: () => {},
  destroy: async () => {},
});

// pdf.js's viewer sheet (a hundred kilobytes of rules) is not part of the page's own sheet, so
// that no screen but the viewer pays for matching it: it is linked the first time a viewer is
// made, before the page's sheet, so that the page's rules still come after pdf.js's as they did
// when the sheet imported it. Resolves once it has loaded (or failed: the document is shown
// either way).
let viewerSheet = null;

function loadViewerSheet() {
  viewerSheet ??= new Promise((resolve) => {
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = PdfAssets.viewerSheet;
    link.addEventListener('load', resolve, { once: true });
    link.addEventListener('error', () => {
      console.error('Velmora: the document viewer\'s style sheet could not be loaded');
      resolve();
    }, { once: true });
    document.head.insertBefore(link, document.head.querySelector('link[rel=stylesheet]'));
  });
  return viewerSheet;
}

function clamp(value, low, high) {
  return Math.min(Math.max(value, low), high);
}

export class PdfEngine {
  // surface: the element the document is drawn in; report: { pageInfo(page, total),
  // outline(hasOutline) }.
  constructor(surface, report) {
    this.surface = surface;
    this.report = report;
    this.outlinePanel = document.createElement('nav');
    this.outlinePanel.className = 'document-outline';
    this.outlinePanel.hidden = true;
    this.container = document.createElement('div');
    this.container.className = 'document-pages';
    this.container.tabIndex = 0;
    const pages = document.createElement('div');
    pages.className = 'pdfViewer';
    this.container.append(pages);
    surface.replaceChildren(this.outlinePanel, this.container);
    this.sheetLoaded = loadViewerSheet();

    this.eventBus = new EventBus();
    this.linkService = new PDFLinkService({ eventBus: this.eventBus });
    this.linkService.externalLinkEnabled = false;
    this.findController = new PDFFindController({ eventBus: this.eventBus, linkService: this.linkService });
    this.viewer = new PDFViewer({
      container: this.container,
      eventBus: this.eventBus,
      linkService: this.linkService,
      findController: this.findController,
      annotationMode: pdfjsLib.AnnotationMode.ENABLE,
      l10n: builtInTexts,
    });
    this.linkService.setViewer(this.viewer);

    this.document = null;
    this.loadingTask = null;
    this.outlineBuilt = false;
    this.outlineItems = 0;
    this.hasOutline = false;
    this.tool = Tools.Text;
    this.matches = { current: 0, total: 0 };
    this.findState = null;
    this.chosenZoom = null;
    this.firstPainted = null;
    this.listen();
  }

  listen() {
    this.eventBus.on('pagesinit', () => nameElements(this.container));
    this.eventBus.on('pagechanging', ({ pageNumber }) => this.report.pageInfo(pageNumber, this.viewer.pagesCount));
    this.eventBus.on('updatefindmatchescount', ({ matchesCount }) => {
      this.matches = { ...matchesCount };
    });
    this.eventBus.on('updatefindcontrolstate', ({ state, matchesCount }) => {
      this.findState = state;
      if (matchesCount) this.matches = { ...matchesCount };
    });
    this.eventBus.on('pagerendered', () => {
      this.firstPainted ??= performance.now();
    });
    this.handDrag = null;
    this.container.addEventListener('pointerdown', (event) => this.startHandDrag(event));
    this.container.addEventListener('pointermove', (event) => this.moveHandDrag(event));
    for (const type of ['pointerup', 'pointercancel']) {
      this.container.addEventListener(type, () => {
        this.handDrag = null;
      });
    }
  }

  // Shows `bytes` at the page and with the phrase `target` carries ({ page, search }).
  async open(bytes, target) {
    await this.close();
    this.firstPainted = null;
    this.openedAt = performance.now();
    const task = pdfjsLib.getDocument({
      data: bytes,
      isEvalSupported: false,
      enableXfa: false,
      cMapUrl: PdfAssets.cMapUrl,
      cMapPacked: PdfAssets.cMapPacked,
      standardFontDataUrl: PdfAssets.standardFontDataUrl,
    });
    this.loadingTask = task;
    const pdf = await task.promise;
    if (this.loadingTask !== task) {
      await pdf.destroy();
      return false;
    }
    await this.sheetLoaded;
    if (this.loadingTask !== task) {
      await pdf.destroy();
      return false;
    }
    this.document = pdf;
    const pagesReady = new Promise((resolve) => this.eventBus.on('pagesinit', resolve, { once: true }));
    this.viewer.setDocument(pdf);
    this.linkService.setDocument(pdf);
    await pagesReady;
    // The viewer's own start zoom, or the zoom chosen for the document before.
    this.viewer.currentScaleValue = this.chosenZoom ?? 'auto';
    this.navigate(target);
    this.report.pageInfo(this.viewer.currentPageNumber, this.viewer.pagesCount);
    await this.announceOutline();
    return true;
  }

  async close() {
    const task = this.loadingTask;
    this.loadingTask = null;
    this.clearSearch();
    if (this.document) {
      this.viewer.setDocument(null);
      this.linkService.setDocument(null);
      this.document = null;
    }
    this.outlinePanel.replaceChildren();
    this.outlineItems = 0;
    if (task) await task.destroy();
  }

  navigate({ page, search }) {
    if (!this.document) return;
    if (page !== null) this.goToPage(page);
    if (search) this.search(search);
  }

  get pageCount() {
    return this.document ? this.viewer.pagesCount : 0;
  }

  goToPage(page) {
    if (!this.document) return;
    const wanted = Number.parseInt(page, 10);
    this.viewer.currentPageNumber = clamp(Number.isFinite(wanted) ? wanted : 1, 1, this.viewer.pagesCount);
  }

  previousPage() {
    if (this.document) this.viewer.previousPage();
  }

  nextPage() {
    if (this.document) this.viewer.nextPage();
  }

  zoomIn() {
    if (!this.document) return;
    this.viewer.increaseScale();
    this.chosenZoom = String(this.viewer.currentScale);
  }

  zoomOut() {
    if (!this.document) return;
    this.viewer.decreaseScale();
    this.chosenZoom = String(this.viewer.currentScale);
  }

  setZoom(value) {
    if (!this.document) return;
    this.viewer.currentScaleValue = String(value);
    this.chosenZoom = this.viewer.currentScaleValue;
  }

  // The phrase is plain text: the find controller matches it literally.
  search(text) {
    this.eventBus.dispatch('find', {
      source: this,
      type: 'find',
      query: String(text),
      caseSensitive: false,
      entireWord: false,
      highlightAll: true,
      findPrevious: false,
      matchDiacritics: false,
    });
  }

  stepMatch(previous) {
    if (!this.findController.state) return;
    this.eventBus.dispatch('find', { ...this.findController.state, source: this, type: 'again', findPrevious: previous });
  }

  clearSearch() {
    this.eventBus.dispatch('findbarclose', { source: this });
    this.matches = { current: 0, total: 0 };
  }

  setTool(tool) {
    this.tool = tool === Tools.Hand ? Tools.Hand : Tools.Text;
    this.container.classList.toggle('document-pages--hand', this.tool === Tools.Hand);
  }

  startHandDrag(event) {
    if (this.tool !== Tools.Hand || event.button !== 0) return;
    this.handDrag = { x: event.clientX, y: event.clientY, left: this.container.scrollLeft, top: this.container.scrollTop };
    event.preventDefault();
  }

  moveHandDrag(event) {
    if (!this.handDrag) return;
    this.container.scrollLeft = this.handDrag.left - (event.clientX - this.handDrag.x);
    this.container.scrollTop = this.handDrag.top - (event.clientY - this.handDrag.y);
  }

  // Tells whether the shown document has an outline; cheap, the panel is built on request.
  async announceOutline() {
    const pdf = this.document;
    if (!pdf) return;
    const outline = await pdf.getOutline();
    if (pdf !== this.document) return;
    this.hasOutline = Array.isArray(outline) && outline.length > 0;
    if (this.outlineBuilt) this.buildOutline(outline ?? []);
    await this.report.outline(this.hasOutline);
  }

  async loadOutline() {
    this.outlineBuilt = true;
    const pdf = this.document;
    if (!pdf) {
      await this.report.outline(false);
      return;
    }
    const outline = (await pdf.getOutline()) ?? [];
    if (pdf !== this.document) return;
    this.buildOutline(outline);
    this.hasOutline = outline.length > 0;
    await this.report.outline(this.hasOutline);
  }

  toggleOutline() {
    // Named as the surface says, in the member's language of the moment.
    const label = this.surface.getAttribute(nameOf('DocumentOutline', 'LabelAttribute'));
    if (label) this.outlinePanel.setAttribute('aria-label', label);
    this.outlinePanel.hidden = !this.outlinePanel.hidden;
  }

  buildOutline(outline) {
    this.outlineItems = 0;
    this.outlinePanel.replaceChildren(this.outlineList(outline));
  }

  outlineList(items) {
    const list = document.createElement('ul');
    for (const item of items) {
      const entry = document.createElement('li');
      const link = document.createElement('button');
      link.type = 'button';
      link.className = 'document-outline__item';
      link.textContent = item.title;
      if (item.dest) link.addEventListener('click', () => this.linkService.goToDestination(item.dest));
      else link.disabled = true;
      entry.append(link);
      if (item.items?.length) entry.append(this.outlineList(item.items));
      list.append(entry);
      this.outlineItems += 1;
    }
    return list;
  }

  state() {
    return {
      pageCount: this.pageCount,
      page: this.document ? this.viewer.currentPageNumber : 0,
      scale: this.document ? this.viewer.currentScale : null,
      tool: this.tool,
      hasOutline: this.hasOutline,
      outlineShown: !this.outlinePanel.hidden,
      outlineItems: this.outlineItems,
      search: {
        query: this.findController.state?.query ?? '',
        current: this.matches.current,
        total: this.matches.total,
        page: this.findController.selected?.pageIdx >= 0 ? this.findController.selected.pageIdx + 1 : 0,
        pending: this.findState === FindState.PENDING,
      },
      highlighted: this.surface.querySelectorAll('.textLayer .highlight').length,
      // performance.now() when the document came and when its first page was painted.
      openedAt: this.openedAt ?? null,
      firstPaintAt: this.firstPainted,
    };
  }
}
