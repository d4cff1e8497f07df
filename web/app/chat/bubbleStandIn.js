// Stand-in until the chat bubble's page functions land: hides the bubble's panel by element id,
// as the citation chip does before it opens the viewer. The shell's dialog convention (hidden).
export function hideBubble(id, documentRef = globalThis.document) {
  const element = documentRef?.getElementById(String(id));
  if (element) element.hidden = true;
}
