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

function escapeHtml(text) {
  return String(text ?? '').replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

// A Word document in its HTML form: the answer with each citation as its passage and number,
// then the numbered sources. Every text is escaped.
export function wordDocument(rawText, sources) {
  let number = 0;
  const body = String(rawText ?? '').replace(/<(citation|cite|ref|reference|source)\b[^>]*>([\s\S]*?)<\/\1\s*>/gi, (_, __, quote) => `${quote} [${++number}]`);
  const paragraphs = body.split(/\n{2,}/).map((p) => `<p>${escapeHtml(p).replaceAll('\n', '<br>')}</p>`).join('');
  const items = (Array.isArray(sources) ? sources : [])
    .map((s) => `<li>${escapeHtml(s?.title)}${s?.page != null ? ` (p. ${escapeHtml(s.page)})` : ''}${s?.quote ? ` — “${escapeHtml(s.quote)}”` : ''}</li>`)
    .join('');
  return `<html><head><meta charset="utf-8"></head><body>${paragraphs}${items ? `<ol>${items}</ol>` : ''}</body></html>`;
}

export function downloadWord(rawText, sources, fileName, global = globalThis) {
  offer(new global.Blob([wordDocument(rawText, sources)], { type: 'application/msword' }), fileName, global);
}

// A one-font PDF of plain text: lines wrapped at 90 characters, 60 lines a page; characters
// outside Latin-1 are written as '?', since the standard fonts have no others.
export function pdfDocument(content) {
  const lines = [];
  for (const line of String(content ?? '').split('\n')) {
    const latin = line.replace(/[^\x20-\x7e\xa0-\xff]/g, '?');
    if (latin === '') lines.push('');
    for (let i = 0; i < latin.length; i += 90) lines.push(latin.slice(i, i + 90));
  }
  const pages = [];
  for (let i = 0; i < Math.max(lines.length, 1); i += 60) pages.push(lines.slice(i, i + 60));
  const escape = (text) => text.replace(/[\\()]/g, (c) => `\\${c}`);
  const objects = ['<< /Type /Catalog /Pages 2 0 R >>', '', '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>'];
  const kids = [];
  for (const page of pages) {
    const stream = `BT /F1 10 Tf 50 800 Td 12 TL ${page.map((l) => `(${escape(l)}) '`).join(' ')} ET`;
    objects.push(`<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`);
    objects.push(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> /Contents ${objects.length} 0 R >>`);
    kids.push(`${objects.length} 0 R`);
  }
  objects[1] = `<< /Type /Pages /Kids [${kids.join(' ')}] /Count ${kids.length} >>`;
  let pdf = '%PDF-1.4\n';
  const offsets = [];
  objects.forEach((object, index) => {
    offsets.push(pdf.length);
    pdf += `${index + 1} 0 obj\n${object}\nendobj\n`;
  });
  const xref = pdf.length;
  pdf += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n${offsets.map((o) => `${String(o).padStart(10, '0')} 00000 n \n`).join('')}`;
  pdf += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Uint8Array.from(pdf, (c) => c.charCodeAt(0));
}

export function downloadPdf(content, fileName, global = globalThis) {
  offer(new global.Blob([pdfDocument(content)], { type: 'application/pdf' }), fileName, global);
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
