// The agreement's reading gate: how far a scrolling element has been read, and a progress bar
// that shows it.

// Pixels short of the end that still count as the end (fractional scroll positions and zoom).
export const END_TOLERANCE = 4;

// { bottom, percent } of the element with that id: bottom when its end is in view, percent the
// share scrolled so far (100 for content that needs no scrolling).
export function scrollPosition(elementId, global = globalThis) {
  const element = global.document.getElementById(String(elementId));
  if (!element) throw new Error(`No element ${elementId} to measure.`);
  const scrollable = element.scrollHeight - element.clientHeight;
  if (scrollable <= END_TOLERANCE) return { bottom: true, percent: 100 };
  const percent = Math.min(100, Math.max(0, (element.scrollTop / scrollable) * 100));
  return { bottom: element.scrollTop >= scrollable - END_TOLERANCE, percent };
}

// Shows `percent` on the <progress> element with that id; nothing when it is not on the page.
export function showScrollProgress(elementId, percent, global = globalThis) {
  const bar = global.document.getElementById(String(elementId));
  if (!bar) return;
  const value = Number(percent);
  bar.value = Number.isFinite(value) ? Math.min(100, Math.max(0, value)) : 0;
}
