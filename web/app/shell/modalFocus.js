// Focus around modal dialogs, whoever opens them (C++ through the page functions, the page's
// dismiss controls, the engine's own Escape): the control that had the focus before a dialog
// opened gets it back when the dialog closes, and Tab stays inside an open modal panel that is
// not a <dialog> element (role="dialog" with aria-modal="true"), where Escape presses its
// dismiss control. A <dialog> opened with showModal traps the focus and closes on Escape itself.

const MODAL_PANEL = '[role="dialog"][aria-modal="true"]:not(dialog)';
const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), ' +
  'textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';
const DISMISS = '[data-velmora-dismiss], [data-dismiss], .recording-overlay__cancel, .recording-overlay__close';

function visible(element) {
  return !element.hidden && element.getClientRects().length > 0;
}

function openPanel(documentRef) {
  return [...documentRef.querySelectorAll(MODAL_PANEL)].reverse().find(visible) ?? null;
}

function focusablesOf(container) {
  return [...container.querySelectorAll(FOCUSABLE)].filter(visible);
}

// Keeps Tab and Shift+Tab inside the open panel; Escape presses its dismiss control.
export function onModalKeyDown(event) {
  const panel = openPanel(event.currentTarget);
  if (!panel) return;
  if (event.key === 'Escape') {
    const dismiss = panel.querySelector(DISMISS);
    if (dismiss) {
      event.preventDefault();
      dismiss.click();
    }
    return;
  }
  if (event.key !== 'Tab') return;
  const focusables = focusablesOf(panel);
  if (focusables.length === 0) {
    event.preventDefault();
    return;
  }
  const first = focusables[0];
  const last = focusables[focusables.length - 1];
  const active = event.currentTarget.activeElement;
  if (!panel.contains(active)) {
    event.preventDefault();
    first.focus();
  } else if (event.shiftKey && active === first) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && active === last) {
    event.preventDefault();
    first.focus();
  }
}

const installed = new WeakSet();

export function installModalFocus(documentRef = globalThis.document) {
  if (!documentRef?.body || installed.has(documentRef)) return;
  installed.add(documentRef);
  const view = documentRef.defaultView;
  // The last focused element outside any open dialog: where the focus returns.
  let lastOutside = null;
  const returnTo = new WeakMap();
  documentRef.addEventListener('focusin', (event) => {
    if (!event.target.closest?.('dialog[open], ' + MODAL_PANEL)) lastOutside = event.target;
  });
  documentRef.addEventListener('keydown', onModalKeyDown);
  const opened = (element) => {
    if (!returnTo.has(element) && lastOutside) returnTo.set(element, lastOutside);
    if (element.matches(MODAL_PANEL) && !element.contains(documentRef.activeElement)) {
      focusablesOf(element)[0]?.focus();
    }
  };
  const closed = (element) => {
    const target = returnTo.get(element);
    returnTo.delete(element);
    if (target?.isConnected && !documentRef.activeElement?.closest?.('dialog[open], ' + MODAL_PANEL)) {
      target.focus();
    }
  };
  const panelsIn = (node) =>
    node.nodeType !== 1 ? [] : [...(node.matches(MODAL_PANEL) ? [node] : []), ...node.querySelectorAll(MODAL_PANEL)];
  const observer = new view.MutationObserver((records) => {
    for (const record of records) {
      if (record.type === 'childList') {
        for (const node of record.addedNodes) panelsIn(node).filter(visible).forEach(opened);
        for (const node of record.removedNodes) panelsIn(node).forEach(closed);
        continue;
      }
      const element = record.target;
      if (record.attributeName === 'open') {
        if (element.hasAttribute('open')) opened(element);
        else closed(element);
      } else if (element.matches(MODAL_PANEL)) {
        if (element.hidden) closed(element);
        else opened(element);
      }
    }
  });
  observer.observe(documentRef.body, {
    subtree: true,
    childList: true,
    attributes: true,
    attributeFilter: ['open', 'hidden'],
  });
}
