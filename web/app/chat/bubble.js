// The floating chat panel beside a document, shown, hidden and toggled by its element id through
// the hidden attribute (the style sheet keeps a hidden panel out of the layout).
function panel(id, documentRef) {
  return documentRef?.getElementById(String(id)) ?? null;
}

export function showBubble(id, documentRef = globalThis.document) {
  const element = panel(id, documentRef);
  if (element) element.hidden = false;
}

export function hideBubble(id, documentRef = globalThis.document) {
  const element = panel(id, documentRef);
  if (element) element.hidden = true;
}

export function toggleBubble(id, documentRef = globalThis.document) {
  const element = panel(id, documentRef);
  if (element) element.hidden = !element.hidden;
}
