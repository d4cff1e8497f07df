// Dialogs and panels shown and hidden by element id: one argument, the element's id without '#'.
// The shell's dialogs, the answers' dialogs and the pages' dialogs all use this convention. A
// <dialog> element opens modally; any other element is shown and hidden through `hidden`, so the
// component that rendered it never has to know.

function elementById(id, documentRef) {
  if (typeof id !== 'string' || id === '') throw new TypeError('a dialog is named by its element id');
  return documentRef.getElementById(id);
}

function isDialog(element) {
  return typeof element.showModal === 'function' && typeof element.close === 'function';
}

// Shows the element; fails when the page has no element of that id.
export function showElement(id, documentRef = globalThis.document) {
  const element = elementById(id, documentRef);
  if (!element) throw new Error(`No element #${id} to show.`);
  if (isDialog(element)) {
    if (!element.open) element.showModal();
  } else {
    element.hidden = false;
  }
  return true;
}

// Hides the element; an element that is not on the page is as hidden as it gets.
export function hideElement(id, documentRef = globalThis.document) {
  const element = elementById(id, documentRef);
  if (!element) return false;
  if (isDialog(element)) {
    if (element.open) element.close();
  } else {
    element.hidden = true;
  }
  return true;
}

// Shows a hidden element, hides a shown one; answers whether it is shown now.
export function toggleElement(id, documentRef = globalThis.document) {
  const element = elementById(id, documentRef);
  if (!element) throw new Error(`No element #${id} to toggle.`);
  const shown = isDialog(element) ? element.open : !element.hidden;
  if (shown) hideElement(id, documentRef);
  else showElement(id, documentRef);
  return !shown;
}
