// Page functions of the answer components: drop-down menus, clipboard, downloads of exports,
// notices, modals, theme, printing a handout and scrolling the progress strip.
import { nameOf } from '../names.js';

const THEME_KEY = nameOf('StorageKeys', 'Theme');
const NOTICE_MS = 4000;
const NOTICE_KINDS = new Set(['success', 'error']);

// A drop-down menu is the element the toggle's aria-controls names, else its next sibling.
function menuOf(toggle) {
  const id = toggle?.getAttribute?.('aria-controls');
  const menu = id ? toggle.ownerDocument.getElementById(id) : toggle?.nextElementSibling;
  if (!menu) throw new Error('The toggle has no menu.');
  return menu;
}

export function isMenuOpen(toggle) {
  return !menuOf(toggle).hidden && toggle.getAttribute('aria-expanded') === 'true';
}

export function openMenu(toggle) {
  menuOf(toggle).hidden = false;
  toggle.setAttribute('aria-expanded', 'true');
}

export function closeMenu(toggle) {
  menuOf(toggle).hidden = true;
  toggle.setAttribute('aria-expanded', 'false');
}

export async function copyText(text, global = globalThis) {
  await global.navigator.clipboard.writeText(String(text ?? ''));
  return true;
}

// Exports leave the page as blob: downloads, the only downloads the host saves.
function offer(blob, fileName, global) {
  const document = global.document;
  const url = global.URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = String(fileName);
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  global.setTimeout(() => global.URL.revokeObjectURL(url), 0);
}

export function downloadText(content, fileName, mimeType, global = globalThis) {
  offer(new global.Blob([String(content ?? '')], { type: mimeType || 'text/plain' }), fileName, global);
}

const CITATION_TAG = /<(citation|cite|ref|reference|source)\b([^>]*)>([\s\S]*?)<\/\1\s*>/gi;
const SOURCES_HEADING = 'Sources';

function sourceLine(source, number) {
  const page = source?.page != null ? ` (p. ${source.page})` : '';
  const quote = source?.quote ? ` — “${source.quote}”` : '';
  return `${number}. ${String(source?.title ?? '')}${page}${quote}`;
}

// The answer as paragraphs of plain text, each citation becoming its passage and the number of
// its source (the first source with that passage, else the next number), and the source lines.
export function exportParts(rawText, sources) {
  const list = Array.isArray(sources) ? sources : [];
  let next = 0;
  const body = String(rawText ?? '').replace(CITATION_TAG, (_, __, ___, quote) => {
    const found = list.findIndex((s) => s?.quote === quote);
    const number = found >= 0 ? found + 1 : ++next;
    next = Math.max(next, number);
    return `${quote} [${number}]`;
  });
  const paragraphs = body.split(/\n{2,}/).map((p) => p.trim()).filter((p) => p !== '');
  return { paragraphs, sources: list.map((source, i) => sourceLine(source, i + 1)) };
}

// A Word document (.docx): the answer's paragraphs, then its numbered sources.
export async function wordDocument(rawText, sources) {
  const { Document, HeadingLevel, Packer, Paragraph, TextRun } = await import('docx');
  const { paragraphs, sources: lines } = exportParts(rawText, sources);
  const paragraph = (text) => new Paragraph({
    children: text.split('\n').map((line, i) => new TextRun({ text: line, break: i > 0 ? 1 : 0 })),
  });
  const children = paragraphs.map(paragraph);
  if (lines.length > 0) {
    children.push(new Paragraph({ text: SOURCES_HEADING, heading: HeadingLevel.HEADING_2 }));
    for (const line of lines) children.push(paragraph(line));
  }
  const document = new Document({ creator: 'Velmora', sections: [{ children }] });
  return new Uint8Array(await (await Packer.toBlob(document)).arrayBuffer());
}

export async function downloadWord(rawText, sources, fileName, global = globalThis) {
  const bytes = await wordDocument(rawText, sources);
  offer(new global.Blob([bytes], { type: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document' }), fileName, global);
}

// A PDF of the prepared text, wrapped to the page and continued on new pages. The standard fonts
// hold Latin-1 only: other characters are written as '?'.
export async function pdfDocument(content) {
  const { jsPDF } = await import('jspdf');
  const pdf = new jsPDF({ unit: 'pt', format: 'a4', compress: false });
  const margin = 50;
  const lineHeight = 14;
  const width = pdf.internal.pageSize.getWidth() - 2 * margin;
  const bottom = pdf.internal.pageSize.getHeight() - margin;
  pdf.setFont('helvetica', 'normal');
  pdf.setFontSize(11);
  const text = String(content ?? '').replace(/[^\n\x20-\x7e\xa0-\xff]/g, '?');
  let y = margin;
  for (const line of pdf.splitTextToSize(text, width)) {
    if (y > bottom) {
      pdf.addPage();
      y = margin;
    }
    pdf.text(line, margin, y);
    y += lineHeight;
  }
  return new Uint8Array(pdf.output('arraybuffer'));
}

export async function downloadPdf(content, fileName, global = globalThis) {
  const bytes = await pdfDocument(content);
  offer(new global.Blob([bytes], { type: 'application/pdf' }), fileName, global);
}

export function showNotification(message, kind, global = globalThis) {
  const document = global.document;
  let region = document.getElementById('velmora-notices');
  if (!region) {
    region = document.createElement('div');
    region.id = 'velmora-notices';
    region.setAttribute('role', 'status');
    region.setAttribute('data-scope', 'answer-notices');
    document.body.append(region);
  }
  const notice = document.createElement('div');
  notice.className = `answer-notice answer-notice--${NOTICE_KINDS.has(kind) ? kind : 'success'}`;
  notice.textContent = String(message ?? '');
  region.append(notice);
  global.setTimeout(() => notice.remove(), NOTICE_MS);
}

// `target`: "#" and a modal's element id, or a dialog's selector.
export function showModal(target, global = globalThis) {
  const element = global.document.querySelector(String(target));
  if (!element) throw new Error(`No modal ${target} to show.`);
  if (typeof element.showModal === 'function') {
    if (!element.open) element.showModal();
  } else {
    element.hidden = false;
  }
}

export function readTheme(global = globalThis) {
  return global.localStorage.getItem(THEME_KEY);
}

export function applyTheme(theme, global = globalThis) {
  const value = String(theme ?? '');
  global.document.documentElement.dataset.theme = value;
  global.localStorage.setItem(THEME_KEY, value);
}

// Prints the answer of that message alone: the print sheet shows only the marked answer.
export function printHandout(messageId, title, global = globalThis) {
  const document = global.document;
  const answer = document.querySelector(`${nameOf('AnswerMarkdown', 'Element')}[${nameOf('AnswerMarkdown', 'MessageIdAttribute')}="${Number(messageId)}"]`);
  if (!answer) throw new Error(`No answer ${messageId} to print.`);
  const previousTitle = document.title;
  answer.setAttribute('data-print-target', '');
  document.documentElement.setAttribute('data-printing', '');
  if (title) document.title = String(title);
  try {
    global.print();
  } finally {
    answer.removeAttribute('data-print-target');
    document.documentElement.removeAttribute('data-printing');
    document.title = previousTitle;
  }
}

export function scrollProgressStrip(strip) {
  strip?.lastElementChild?.scrollIntoView?.({ block: 'nearest', inline: 'end' });
}
