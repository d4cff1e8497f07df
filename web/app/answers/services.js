// Page functions of the answer components: drop-down menus, clipboard, downloads of exports,
// notices, modals, printing a handout and scrolling the progress strip (the theme functions are
// the shell's, shell/theme.js).
import { nameOf } from '../names.js';
import { closeMenu as closePopover, isOpen, openMenu as openPopover } from '../shell/popoverMenu.js';

const NOTICE_MS = 4000;
const NOTICE_KINDS = new Set(['success', 'error']);

// The drop-down menus of the answer's action bar, opened and closed by C++ (web/app/shell/popoverMenu.js
// adds the keyboard, Escape and the outside click).
export function isMenuOpen(toggle) {
  return isOpen(toggle);
}

export function openMenu(toggle) {
  openPopover(toggle);
}

export function closeMenu(toggle) {
  closePopover(toggle);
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

const SOURCES_HEADING = 'Sources';

// Citation tags read as the client's copy text reads them (src/ui/answers/CitationList): every
// accepted tag name opens a citation, and a closing tag of any name opened in the text closes
// it; each passage gets the number of its source (title, resource and page), counted in order of
// first appearance. White space is the regular expressions' ASCII white space there.
const SPACE = '[\\t\\n\\v\\f\\r ]';
const OPENING_TAG = /<(citation|cite|ref|reference|source)\b([^>]*)>/gi;
const CANONICAL_TAG = new RegExp(`<citation\\b([^>]*)>([\\s\\S]*?)</citation${SPACE}*>`, 'gi');
const attributePattern = (name) => new RegExp(`^[^>]*${SPACE}${name}${SPACE}*=${SPACE}*"([^"]*)"`, 'i');
const TAG_ATTRIBUTES = { title: attributePattern('title'), resource: attributePattern('resource'), page: attributePattern('page') };

function canonicalCitations(text) {
  const names = new Set();
  const opened = text.replace(OPENING_TAG, (_, name, attributes) => {
    names.add(name.toLowerCase());
    return `<citation${attributes}>`;
  });
  if (names.size === 0) return opened;
  names.add('citation');
  return opened.replace(new RegExp(`</(?:${[...names].sort().join('|')})${SPACE}*>`, 'gi'), '</citation>');
}

// A whole number within 32 bits, with a sign and white space around it allowed.
function wholeNumber(text) {
  const trimmed = (text ?? '').trim();
  if (!/^[+-]?\d+$/.test(trimmed)) return '';
  const value = Number(trimmed);
  return value >= -2147483648 && value <= 2147483647 ? String(value) : '';
}

function sourceKeyOf(attributes) {
  const read = (name) => TAG_ATTRIBUTES[name].exec(attributes)?.[1];
  const title = (read('title') ?? '').replaceAll('&amp;', '&');
  return `${title}|${wholeNumber(read('resource'))}|${wholeNumber(read('page'))}`;
}

// The answer with every citation replaced by its passage and " [n]", n the number of its source.
export function numberCitations(rawText) {
  const numbers = new Map();
  return canonicalCitations(String(rawText ?? '')).replace(CANONICAL_TAG, (_, attributes, quote) => {
    const key = sourceKeyOf(attributes);
    if (!numbers.has(key)) numbers.set(key, numbers.size + 1);
    return `${quote} [${numbers.get(key)}]`;
  });
}

function sourceLine(source, number) {
  const page = source?.page != null ? ` (p. ${source.page})` : '';
  const quote = source?.quote ? ` — “${source.quote}”` : '';
  return `${number}. ${String(source?.title ?? '')}${page}${quote}`;
}

// The answer as paragraphs of plain text, each citation becoming its passage and the number of
// its source, and the source lines: the sources come in the order the numbers count them.
export function exportParts(rawText, sources) {
  const list = Array.isArray(sources) ? sources : [];
  const paragraphs = numberCitations(rawText).split(/\n{2,}/).map((p) => p.trim()).filter((p) => p !== '');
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

const PDF_MARGIN = 50;
const PDF_LINE_HEIGHT = 14;
const PDF_FONT_SIZE = 11;
// Text the standard fonts can write (their WinAnsi encoding): printable Latin-1, the dashes,
// quotes and marks of Windows-1252, and line breaks.
const STANDARD_FONT_TEXT = /^[\n\x20-\x7e\xa0-\xff€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ]*$/;
// Han, kana, Hangul, their punctuation and full-width forms: written with the CJK font, which
// has no Latin letters; everything else is written with the text font.
const CJK_SOURCE = '[\\u1100-\\u11ff\\u2e80-\\u2fdf\\u3000-\\u30ff\\u3100-\\u31ff\\u3200-\\u9fff\\ua960-\\ua97f'
  + '\\uac00-\\ud7ff\\uf900-\\ufaff\\ufe30-\\ufe4f\\uff00-\\uffef]|[\\ud840-\\ud87f][\\udc00-\\udfff]';
const CJK = new RegExp(CJK_SOURCE);
// Spaces, single CJK characters and words of other characters.
const WRAP_TOKENS = new RegExp(`\\s+|${CJK_SOURCE}|(?:(?!${CJK_SOURCE})\\S)+`, 'g');
const RTL = /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufeff]/;
const STRONG_LTR = /[A-Za-z\u00c0-\u024f\u0370-\u058f]/;
const EXPORT_FONTS = { text: nameOf('ExportFonts', 'Text'), cjk: nameOf('ExportFonts', 'Cjk') };

// A font file's bytes as the binary string jsPDF's file store takes.
function binaryString(bytes) {
  const data = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  let text = '';
  for (let at = 0; at < data.length; at += 0x8000) {
    text += String.fromCharCode.apply(null, data.subarray(at, at + 0x8000));
  }
  return text;
}

// The app's export fonts, fetched from the app once per page and kept.
const fetchedFonts = new Map();
function fetchFont(address, global) {
  if (!fetchedFonts.has(address)) {
    const bytes = global.fetch(address).then((response) => {
      if (!response.ok) throw new Error(`The font ${address} is not available (${response.status}).`);
      return response.arrayBuffer();
    });
    bytes.catch(() => fetchedFonts.delete(address));
    fetchedFonts.set(address, bytes);
  }
  return fetchedFonts.get(address);
}

// Splits text into runs of one font each: [{ font: 'text' | 'cjk', text }].
function fontRuns(text) {
  const runs = [];
  for (const char of text) {
    const font = CJK.test(char) ? 'cjk' : 'text';
    const last = runs[runs.length - 1];
    if (last?.font === font) last.text += char;
    else runs.push({ font, text: char });
  }
  return runs;
}

function runsWidth(pdf, runs) {
  let width = 0;
  for (const run of runs) {
    pdf.setFont(run.font, 'normal');
    width += pdf.getTextWidth(run.text);
  }
  return width;
}

// Greedy wrapping that breaks at spaces and between CJK characters; a word wider than the line
// is broken between characters.
function wrapLine(pdf, line, width) {
  const tokens = line.match(WRAP_TOKENS) ?? [];
  const lines = [];
  let current = '';
  const widthOf = (text) => runsWidth(pdf, fontRuns(text));
  for (const token of tokens) {
    if (current !== '' && widthOf(current + token) > width) {
      lines.push(current.trimEnd());
      current = /^\s+$/.test(token) ? '' : token;
    } else {
      current += token;
    }
    while (widthOf(current) > width && [...current].length > 1) {
      const chars = [...current];
      let fit = 1;
      while (fit < chars.length && widthOf(chars.slice(0, fit + 1).join('')) <= width) fit += 1;
      lines.push(chars.slice(0, fit).join(''));
      current = chars.slice(fit).join('');
    }
  }
  lines.push(current.trimEnd());
  return lines;
}

function startsRightToLeft(line) {
  for (const char of line) {
    if (RTL.test(char)) return true;
    if (STRONG_LTR.test(char) || CJK.test(char)) return false;
  }
  return false;
}

// Writes one wrapped line: a line without CJK characters in one call (jsPDF shapes Arabic and
// orders right-to-left text), right-aligned when it starts right to left; a line with CJK
// characters as its runs from left to right.
function writeLine(pdf, line, left, width, y) {
  const runs = fontRuns(line);
  if (runs.length === 1 && runs[0].font === 'text') {
    pdf.setFont('text', 'normal');
    if (startsRightToLeft(line)) pdf.text(line, left + width, y, { align: 'right' });
    else pdf.text(line, left, y);
    return;
  }
  let x = left;
  for (const run of runs) {
    pdf.setFont(run.font, 'normal');
    pdf.text(run.text, x, y);
    x += pdf.getTextWidth(run.text);
  }
}

// Adds the text font and, for text with CJK characters, the CJK font, under the names the runs
// use ('text', 'cjk').
async function embedFonts(pdf, text, loadFont) {
  const needed = ['text', ...(CJK.test(text) ? ['cjk'] : [])];
  const files = await Promise.all(needed.map((font) => loadFont(EXPORT_FONTS[font])));
  needed.forEach((font, i) => {
    pdf.addFileToVFS(`${font}.ttf`, binaryString(files[i]));
    pdf.addFont(`${font}.ttf`, font, 'normal', 'Identity-H');
  });
}

// A PDF of the prepared text, wrapped to the page and continued on new pages. Text the standard
// fonts can write is written in Helvetica (no font embedded); other text in the app's export
// fonts, embedded as subsets: `loadFont(address)` gives a font file's bytes.
export async function pdfDocument(content, loadFont = (address) => fetchFont(address, globalThis)) {
  const { jsPDF } = await import('jspdf');
  const text = String(content ?? '').replace(/\r\n?/g, '\n').replace(/[\x00-\x09\x0b-\x1f\x7f-\x9f]/g, '?');
  const standard = STANDARD_FONT_TEXT.test(text);
  // Embedded font subsets keep their full glyph tables, which compress well.
  const pdf = new jsPDF({ unit: 'pt', format: 'a4', compress: !standard });
  const width = pdf.internal.pageSize.getWidth() - 2 * PDF_MARGIN;
  const bottom = pdf.internal.pageSize.getHeight() - PDF_MARGIN;
  pdf.setFontSize(PDF_FONT_SIZE);
  let lines;
  if (standard) {
    pdf.setFont('helvetica', 'normal');
    lines = pdf.splitTextToSize(text, width);
  } else {
    await embedFonts(pdf, text, loadFont);
    lines = text.split('\n').flatMap((line) => wrapLine(pdf, line, width));
  }
  let y = PDF_MARGIN;
  for (const line of lines) {
    if (y > bottom) {
      pdf.addPage();
      y = PDF_MARGIN;
    }
    if (standard) pdf.text(line, PDF_MARGIN, y);
    else if (line !== '') writeLine(pdf, line, PDF_MARGIN, width, y);
    y += PDF_LINE_HEIGHT;
  }
  return new Uint8Array(pdf.output('arraybuffer'));
}

export async function downloadPdf(content, fileName, global = globalThis) {
  const bytes = await pdfDocument(content, (address) => fetchFont(address, global));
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
