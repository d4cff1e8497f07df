// The badge dialog's page side: open it plainly or with a celebration, and hand C++ an object
// that hides it. The celebration is a class on the dialog; the sheet animates it (no inline
// styles, which the page's policy refuses).
function dialogAt(selector, documentRef) {
  const element = documentRef.querySelector(String(selector));
  if (!element) throw new Error(`No dialog ${selector}.`);
  return element;
}

function open(element) {
  if (typeof element.showModal === 'function') {
    if (!element.open) element.showModal();
  } else {
    element.hidden = false;
  }
}

function celebrate(selector, kind, documentRef) {
  const element = dialogAt(selector, documentRef);
  element.classList.remove('badge-dialog--celebrate', 'badge-dialog--grand');
  element.classList.add(kind);
  open(element);
}

export function celebrateBadge(selector, documentRef = globalThis.document) {
  celebrate(selector, 'badge-dialog--celebrate', documentRef);
}

export function celebrateGrandBadge(selector, documentRef = globalThis.document) {
  celebrate(selector, 'badge-dialog--grand', documentRef);
}

// An object whose hide() closes the dialog and drops the celebration.
export function findDialog(selector, documentRef = globalThis.document) {
  const element = dialogAt(selector, documentRef);
  return {
    hide() {
      element.classList.remove('badge-dialog--celebrate', 'badge-dialog--grand');
      if (typeof element.close === 'function') {
        if (element.open) element.close();
      } else {
        element.hidden = true;
      }
    },
  };
}
